# What `cmake --install` gives. The prefix can be moved afterwards.
include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

# The library finds its stand-ins beside itself, and their names are too plain for a folder that others share.
set(VANTREL_INSTALL_FOLDER "${CMAKE_INSTALL_LIBDIR}/vantrel")

function(vantrel_install_library target)
    install(TARGETS ${target} EXPORT Vantrel LIBRARY DESTINATION "${VANTREL_INSTALL_FOLDER}"
            INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
    install(DIRECTORY "${PROJECT_SOURCE_DIR}/include/vantrel" TYPE INCLUDE)

    set(package "${CMAKE_INSTALL_LIBDIR}/cmake/Vantrel")
    install(EXPORT Vantrel FILE VantrelConfig.cmake NAMESPACE Vantrel:: DESTINATION "${package}")
    write_basic_package_version_file(VantrelConfigVersion.cmake COMPATIBILITY SameMajorVersion)
    install(FILES "${CMAKE_CURRENT_BINARY_DIR}/VantrelConfigVersion.cmake" DESTINATION "${package}")

    cmake_path(RELATIVE_PATH CMAKE_INSTALL_FULL_INCLUDEDIR BASE_DIRECTORY "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig"
               OUTPUT_VARIABLE relative_includedir)
    configure_file("${PROJECT_SOURCE_DIR}/cmake/vantrel.pc.in" vantrel.pc @ONLY)
    install(FILES "${CMAKE_CURRENT_BINARY_DIR}/vantrel.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
endfunction()
