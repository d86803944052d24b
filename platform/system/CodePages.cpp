// Character sets. The system code page is UTF-8, so both code pages convert alike.
#include <system.h>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
struct Encoding
{
    const char* name;
    size_t unitSize;
    std::string_view replacement; // U+FFFD
};

constexpr Encoding kUtf8{"UTF-8", 1, "\xEF\xBF\xBD"};
constexpr Encoding kUtf16{"UTF-16LE", 2, "\xFD\xFF"};
constexpr size_t kLargestGrowth = 3;

std::string Convert(std::string_view input, const Encoding& from, const Encoding& to)
{
    iconv_t converter = iconv_open(to.name, from.name);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return {};

    std::string output(input.size() * kLargestGrowth, '\0');
    char* in = const_cast<char*>(input.data());
    char* out = output.data();
    size_t inLeft = input.size();
    size_t outLeft = output.size();
    while (inLeft > 0 && iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) &&
           errno != E2BIG)
    {
        out = std::copy(to.replacement.begin(), to.replacement.end(), out);
        outLeft -= to.replacement.size();
        in += from.unitSize;
        inLeft -= from.unitSize;
    }
    iconv_close(converter);
    output.resize(output.size() - outLeft);
    return output;
}
} // namespace

std::u16string MultiByteToWideChar(CodePage, std::string_view text)
{
    const std::string bytes = Convert(text, kUtf8, kUtf16);
    std::u16string wide(bytes.size() / sizeof(char16_t), u'\0');
    memcpy(wide.data(), bytes.data(), bytes.size());
    return wide;
}

std::string WideCharToMultiByte(CodePage, std::u16string_view text)
{
    return Convert({reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)}, kUtf16,
                   kUtf8);
}

bool IsTextUnicode(std::string_view bytes)
{
    if (bytes.starts_with("\xFF\xFE"))
        return true;
    // Without a mark: most units are Latin characters, whose second byte is zero.
    size_t latin = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += sizeof(char16_t))
        latin += bytes[i] != '\0' && bytes[i + 1] == '\0';
    return bytes.size() % sizeof(char16_t) == 0 && latin > bytes.size() / sizeof(char16_t) / 2;
}
