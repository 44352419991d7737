# The Debian package: `cpack -G DEB` (or `cpack --preset release`) in a configured and
# built release tree. It holds what cmake/install.cmake installs, under /usr.
set(RICHNULL_MAINTAINER "richnull developers <richnull@users.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME richnull)
set(CPACK_PACKAGE_VENDOR "richnull developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${RICHNULL_MAINTAINER}")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RICHNULL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps (from dpkg-dev) reads the programs' shared libraries and writes the
# Depends line: libc6, libstdc++6, libgcc-s1 at the versions the build linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The extended description; CPack puts the summary line before it, indents it and marks
# the empty line between the paragraphs as Debian's control files want.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "richnull reads a species-abundance data file (sample sizes, optional
groups of samples, and the abundance of each species), places all
individuals at random over the samples 10000 times, each time keeping every
species' abundance and every sample's size, and writes for each placement
the species richness of every sample and every group. The table is the null
distribution against which the observed richness of the samples is judged.

richnull asks for its two file names at the console; richnull-batch runs
the same placements from the command line, for scripts.")

include(CPack)

# Build the package, unpack it, check it with lintian and run the unpacked programs on
# the shipped examples; render the manual pages and fail on any warning.
if(RICHNULL_TESTS)
  add_test(NAME manpage_renders
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/manpage_test.sh ${PROJECT_SOURCE_DIR}/doc/richnull.1
      ${PROJECT_SOURCE_DIR}/doc/richnull-batch.1)
  # Packages are made from release trees; one from a sanitizer build would depend on
  # the sanitizer runtimes and only repeat the release test, slower.
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    add_test(NAME debian_package
      COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/package_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR})
    set_tests_properties(debian_package PROPERTIES TIMEOUT 300)
  endif()
endif()
