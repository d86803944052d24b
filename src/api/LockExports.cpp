// The members of the runtime's lock classes that the library's export table carries.
#define WPX_EMITTED [[gnu::used]]
#include <wpx.h>
#include <wpx/values.h>

WPX_Guard& WPX_Guard::operator=(const WPX_Guard&) = default;
WPX_Mutex& WPX_Mutex::operator=(const WPX_Mutex&) = default;
WPX_Sema& WPX_Sema::operator=(const WPX_Sema&) = default;

namespace wpx {
wpx_mutex& wpx_mutex::operator=(const wpx_mutex&) = default;
wpx_recursive_mutex::wpx_recursive_mutex(const wpx_recursive_mutex&) = default;
wpx_recursive_mutex& wpx_recursive_mutex::operator=(const wpx_recursive_mutex&) = default;
wpx_sem::wpx_sem(const wpx_sem&) = default;
wpx_sem& wpx_sem::operator=(const wpx_sem&) = default;
wpx_string& wpx_string::operator=(const wpx_string&) = default;
} // namespace wpx
