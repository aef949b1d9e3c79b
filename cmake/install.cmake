# What `cmake --install` puts under the prefix:
#   lib/libASPQuerymend.so.*               the library (its soname carries the version)
#   include/querymend/                     querymend_plain.h (C++17), querymend_c.h (C),
#                                          querymend.h (the class, C++20) and the platform
#                                          headers it includes
#   lib/cmake/Querymend/                   find_package(Querymend) -> Querymend::Querymend
#   lib/pkgconfig/querymend.pc             pkg-config querymend
#   bin/querymend, share/man/man1/querymend.1
#   share/querymend/Dictionaries/          the bundled dictionaries, where the library looks
#   the Python module, where the system's python3 imports it (bindings/python)
include(CMakePackageConfigHelpers)

set(QM_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Querymend)

install(TARGETS ASPQuerymend EXPORT QuerymendTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# QM_INSTALLED_HEADERS: the public headers into include/querymend, and the
# platform headers they include relative to themselves into its platform/.
foreach(header ${QM_INSTALLED_HEADERS})
  if(header MATCHES "^platform/")
    install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/querymend/platform)
  else()
    install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/querymend)
  endif()
endforeach()

install(EXPORT QuerymendTargets NAMESPACE Querymend:: DESTINATION ${QM_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QuerymendConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QuerymendConfig.cmake INSTALL_DESTINATION ${QM_CMAKE_DIR})
# Any 0.x release may break the interface, so only the same minor version is
# taken as compatible.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuerymendConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuerymendConfig.cmake ${PROJECT_BINARY_DIR}/QuerymendConfigVersion.cmake
  DESTINATION ${QM_CMAKE_DIR})

# The prefix is found from the file's own place, so an installed tree can be
# moved (or installed with --prefix) and still be used.
file(RELATIVE_PATH QM_PC_TO_PREFIX "/qm/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/qm")
configure_file(${PROJECT_SOURCE_DIR}/cmake/querymend.pc.in ${PROJECT_BINARY_DIR}/querymend.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/querymend.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set_target_properties(querymend PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
install(TARGETS querymend RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET querymend_man)
  install(FILES ${PROJECT_BINARY_DIR}/cli/querymend.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The README travels with the dictionaries: it carries their sources' licences.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Dictionaries/ DESTINATION ${CMAKE_INSTALL_DATADIR}/querymend/Dictionaries
  PATTERN ".gitattributes" EXCLUDE)

# The language dictionaries of tools/make-language-dictionaries.sh, built at
# install time with the command just built. They go into a folder beside the
# default one, so installing them changes no site's answers: a site makes a
# language active by putting its file into the dictionary folder it uses.
option(QM_LANGUAGE_DICTIONARIES "Build and install the language dictionaries (share/querymend/Languages)" ON)
if(QM_LANGUAGE_DICTIONARIES)
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/tools/make-language-dictionaries.sh --missing
                  OUTPUT_VARIABLE qm_missing_word_lists OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(qm_missing_word_lists)
    string(REPLACE "\n" " " qm_missing_word_lists "${qm_missing_word_lists}")
    message(FATAL_ERROR "The language dictionaries need Debian's word lists ${qm_missing_word_lists}: "
                        "run tools/deps.sh, or configure with -DQM_LANGUAGE_DICTIONARIES=OFF.")
  endif()
  set(qm_languages_dir "${CMAKE_INSTALL_DATADIR}/querymend/Languages")
  install(FILES ${PROJECT_SOURCE_DIR}/Dictionaries/README.md DESTINATION ${qm_languages_dir})
  install(CODE "
    set(dir \"\${CMAKE_INSTALL_PREFIX}/${qm_languages_dir}\")
    set(out \"\$ENV{DESTDIR}\${dir}\")
    message(STATUS \"Building language dictionaries into \${out}\")
    execute_process(COMMAND bash \"${PROJECT_SOURCE_DIR}/tools/make-language-dictionaries.sh\" --no-install
                            --querymend \"$<TARGET_FILE:querymend>\" --output \"\${out}\"
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR \"Building the language dictionaries failed\")
    endif()
    file(GLOB built RELATIVE \"\${out}\" \"\${out}/*.dic\")
    foreach(name \${built})
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${dir}/\${name}\")
    endforeach()
  ")
endif()
