find_package(Threads REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(JsonCpp REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(PugiXml REQUIRED IMPORTED_TARGET pugixml)

# Only stand-ins, tests and the example link these.
pkg_check_modules(FFmpeg REQUIRED IMPORTED_TARGET libavcodec libavformat libavutil libswscale libswresample)
pkg_check_modules(Xcb REQUIRED IMPORTED_TARGET xcb)
pkg_check_modules(Xau REQUIRED IMPORTED_TARGET xau)
pkg_check_modules(Alsa REQUIRED IMPORTED_TARGET alsa)

if(VANTREL_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()
