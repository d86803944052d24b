#pragma once

#include <cstddef>
#include <string_view>

// "Class::Method", cut out of the compiler's signature text at compile time. A lambda has the name of the
// function that it is written in.
struct FunctionName
{
    constexpr explicit FunctionName(std::string_view signature)
    {
        constexpr std::string_view kAnonymous = "(anonymous namespace)::";
        size_t length = 0;
        int templateDepth = 0;
        for (size_t i = 0; i < signature.size(); ++i)
        {
            const char c = signature[i];
            if (signature.substr(i).starts_with(kAnonymous))
                i += kAnonymous.size() - 1;
            else if (c == '<' || c == '>')
                templateDepth += c == '<' ? 1 : -1;
            else if (templateDepth > 0)
                continue;
            else if (c == '(')
                break;
            else if (c == ' ' || c == '*' || c == '&')
                length = 0;
            else if (length + 1 < sizeof(text))
                text[length++] = c;
        }
        while (length < sizeof(text))
            text[length++] = '\0';
    }

    char text[80]{};
};

template <FunctionName Name>
inline constexpr FunctionName kFunctionName = Name;

// The name of the enclosing function, as a text that lives for ever.
#define THIS_FUNCTION (static_cast<const char*>(kFunctionName<FunctionName(__PRETTY_FUNCTION__)>.text))
