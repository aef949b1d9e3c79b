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
#   bin/querymend-server, its man page, a systemd unit and its options (server/)
#   share/doc/PACKAGE/copyright            the licence of each package's contents
#
# Every file belongs to one install component, and each component is one
# Debian package (cmake/package.cmake): library, development, command, server,
# python, dictionary-english and one language-NAME per language dictionary.
include(CMakePackageConfigHelpers)

# The Debian package of each component.
set(QM_PACKAGE_library libaspquerymend${QM_SOVERSION})
set(QM_PACKAGE_development libaspquerymend-dev)
set(QM_PACKAGE_command querymend)
set(QM_PACKAGE_server querymend-server)
set(QM_PACKAGE_python python3-querymend)
set(QM_PACKAGE_dictionary-english querymend-dictionary-english)

set(QM_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Querymend)

install(TARGETS ASPQuerymend EXPORT QuerymendTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development)
# QM_INSTALLED_HEADERS: the public headers into include/querymend, and the
# platform headers they include relative to themselves into its platform/.
foreach(header ${QM_INSTALLED_HEADERS})
  if(header MATCHES "^platform/")
    install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/querymend/platform
            COMPONENT development)
  else()
    install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/querymend COMPONENT development)
  endif()
endforeach()

install(EXPORT QuerymendTargets NAMESPACE Querymend:: DESTINATION ${QM_CMAKE_DIR} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QuerymendConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QuerymendConfig.cmake INSTALL_DESTINATION ${QM_CMAKE_DIR})
# Any 0.x release may break the interface, so only the same minor version is
# taken as compatible.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuerymendConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuerymendConfig.cmake ${PROJECT_BINARY_DIR}/QuerymendConfigVersion.cmake
  DESTINATION ${QM_CMAKE_DIR} COMPONENT development)

# The prefix is found from the file's own place, so an installed tree can be
# moved (or installed with --prefix) and still be used.
file(RELATIVE_PATH QM_PC_TO_PREFIX "/qm/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/qm")
configure_file(${PROJECT_SOURCE_DIR}/cmake/querymend.pc.in ${PROJECT_BINARY_DIR}/querymend.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/querymend.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

set_target_properties(querymend PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
install(TARGETS querymend RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT command)
if(TARGET querymend_man)
  install(FILES ${PROJECT_BINARY_DIR}/cli/querymend.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT command)
endif()

# The service under systemd: the unit (hardened; it runs as a user made for
# it, in a read-only system) reads its options from a configuration file that
# the site edits and that package upgrades keep.
configure_file(${PROJECT_SOURCE_DIR}/deploy/systemd/querymend-server.service.in
  ${PROJECT_BINARY_DIR}/querymend-server.service @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/deploy/systemd/querymend-server.default.in
  ${PROJECT_BINARY_DIR}/querymend-server.default @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/querymend-server.service DESTINATION lib/systemd/system COMPONENT server)
# Under the prefix, so an install into a scratch prefix stays there; only
# the prefix /usr puts it in /etc, as Debian's packages do.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(qm_defaults_dir ${CMAKE_INSTALL_FULL_SYSCONFDIR}/default)
else()
  set(qm_defaults_dir ${CMAKE_INSTALL_SYSCONFDIR}/default)
endif()
install(FILES ${PROJECT_BINARY_DIR}/querymend-server.default DESTINATION ${qm_defaults_dir}
  RENAME querymend-server COMPONENT server)

# Each package carries the licence of what it holds: the code's, and for a
# dictionary the licences of its sources.
foreach(component library development command server python)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${QM_PACKAGE_${component}}
    RENAME copyright COMPONENT ${component})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/Dictionaries/README.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${QM_PACKAGE_dictionary-english} RENAME copyright
  COMPONENT dictionary-english)

# The README travels with the dictionaries: it carries their sources' licences.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Dictionaries/ DESTINATION ${CMAKE_INSTALL_DATADIR}/querymend/Dictionaries
  COMPONENT dictionary-english PATTERN ".gitattributes" EXCLUDE)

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
  # The folder's README lists every language's sources; a package of one
  # language carries it as its copyright file instead.
  install(FILES ${PROJECT_SOURCE_DIR}/Dictionaries/README.md DESTINATION ${qm_languages_dir}
    COMPONENT languages-readme)
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/tools/make-language-dictionaries.sh --sources
                  OUTPUT_VARIABLE qm_language_sources OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" qm_language_sources "${qm_language_sources}")
  set(QM_LANGUAGES "")
  foreach(source ${qm_language_sources})
    string(REPLACE " " ";" source "${source}")
    list(GET source 0 language)
    list(GET source 1 word_list_package)
    list(APPEND QM_LANGUAGES ${language})
    set(doc "${CMAKE_INSTALL_DATADIR}/doc/querymend-dictionary-${language}")
    install(FILES ${PROJECT_SOURCE_DIR}/Dictionaries/README.md DESTINATION ${doc} RENAME copyright
      COMPONENT language-${language})
    install(FILES /usr/share/doc/${word_list_package}/copyright DESTINATION ${doc}
      RENAME copyright.${word_list_package} COMPONENT language-${language})
    install(CODE "
      set(dir \"\${CMAKE_INSTALL_PREFIX}/${qm_languages_dir}\")
      set(out \"\$ENV{DESTDIR}\${dir}\")
      message(STATUS \"Building the ${language} dictionary into \${out}\")
      execute_process(COMMAND bash \"${PROJECT_SOURCE_DIR}/tools/make-language-dictionaries.sh\" --no-install
                              --querymend \"$<TARGET_FILE:querymend>\" --output \"\${out}\" ${language}
                      RESULT_VARIABLE rc OUTPUT_QUIET)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR \"Building the ${language} dictionary failed\")
      endif()
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${dir}/${language}.dic\")
    " COMPONENT language-${language})
  endforeach()
endif()
