# The R package's source tarball: `cmake --build --preset release --target r_package`
# assembles the package from r/ and the core sources its glue includes, and builds
# build/release/r/richnull_<version>.tar.gz. Needs R with Rcpp; the default build, which
# must work without R, leaves it out.
add_custom_target(r_package
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/r_package.sh ${CMAKE_BINARY_DIR}/r
  COMMENT "Building the R package in ${CMAKE_BINARY_DIR}/r"
  VERBATIM)
