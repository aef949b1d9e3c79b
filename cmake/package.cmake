# Debian packages of the install components (cmake/install.cmake), made by
# CPack from a build configured with the prefix /usr:
#
#   cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
#         -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF
#   cmake --build build/package && (cd build/package && cpack -G DEB)
#
# tools/package.sh does this and tests the packages. dpkg-shlibdeps (from
# dpkg-dev) finds the Debian packages the programs link against.
set(CPACK_PACKAGE_NAME querymend)
set(CPACK_PACKAGE_VENDOR "ASPQuerymend developers")
set(CPACK_PACKAGE_CONTACT "ASPQuerymend developers <querymend@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Python module links the library built here, which is in no installed
# package yet; its own package names that dependency.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
# The library's own package records its soname, so packages built on it can
# depend on it.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://querymend.invalid/")

set(qm_deb_version "${PROJECT_VERSION}")
set(qm_components library development command server dictionary-english)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "query correction library (shared library)
The shared library of ASPQuerymend: checks every word of a search query
against dictionaries on disk and returns the corrected query, ranked
alternative queries or a safe query.")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_RECOMMENDS "${QM_PACKAGE_dictionary-english}")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "query correction library (development files)
Headers (C++20 class, C++17 and C interfaces), the CMake package
(find_package(Querymend)) and the pkg-config file of ASPQuerymend.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${QM_PACKAGE_library} (= ${qm_deb_version})")
set(CPACK_DEBIAN_COMMAND_DESCRIPTION "corrects search queries from the command line
The querymend command: corrects queries, lists alternatives, checks and
suggests words, and builds dictionaries.")
set(CPACK_DEBIAN_COMMAND_PACKAGE_DEPENDS "${QM_PACKAGE_dictionary-english} (= ${qm_deb_version})")
set(CPACK_DEBIAN_SERVER_DESCRIPTION "query correction service over HTTP/JSON
querymend-server answers \"did you mean\" questions over HTTP/JSON and serves
a demo search page. A systemd unit runs it with the options of
/etc/default/querymend-server.")
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION web)
# Its options file is the site's: an upgrade keeps the site's edits.
file(WRITE ${PROJECT_BINARY_DIR}/debian-server/conffiles "${CMAKE_INSTALL_FULL_SYSCONFDIR}/default/querymend-server\n")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian-server/conffiles)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "${QM_PACKAGE_dictionary-english} (= ${qm_deb_version})")
set(CPACK_DEBIAN_DICTIONARY-ENGLISH_DESCRIPTION "English dictionary for ASPQuerymend
The American English word list with its ranked section of frequent words;
the folder every component reads by default.")
set(CPACK_DEBIAN_DICTIONARY-ENGLISH_PACKAGE_ARCHITECTURE all)
if(TARGET querymend_python)
  list(APPEND qm_components python)
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION "query correction library (Python module)
The Python module querymend over the shared library.")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${QM_PACKAGE_library} (= ${qm_deb_version})")
endif()
foreach(component ${qm_components})
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${QM_PACKAGE_${component}})
endforeach()
# Each language its own package: a site installs the languages it serves.
foreach(language ${QM_LANGUAGES})
  string(TOUPPER ${language} upper)
  list(APPEND qm_components language-${language})
  set(CPACK_DEBIAN_LANGUAGE-${upper}_PACKAGE_NAME querymend-dictionary-${language})
  set(CPACK_DEBIAN_LANGUAGE-${upper}_PACKAGE_ARCHITECTURE all)
  set(CPACK_DEBIAN_LANGUAGE-${upper}_DESCRIPTION "${language} dictionary for ASPQuerymend
Installed beside the default dictionary folder, in
/usr/share/querymend/Languages; copy it into a site's dictionary folder to
make the language active there.")
endforeach()
set(CPACK_COMPONENTS_ALL ${qm_components})
include(CPack)
