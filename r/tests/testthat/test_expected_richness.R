test_that("the exact moments of a table small enough to count by hand", {
  # Species of 2 and 1 individuals in two sites. Of 2 individuals the first species is
  # always present, the second with chance 2/3: richness 5/3, variance 2/9.
  comm <- matrix(c(2, 0, 0, 1), nrow = 2, dimnames = list(c("a", "b"), c("x", "y")))
  by_site <- expected_richness(comm)
  expect_identical(by_site$name, c("a", "b"))
  expect_equal(by_site$size, c(2, 1))
  expect_equal(by_site$expected, c(5 / 3, 1))
  expect_equal(by_site$expected_sd, c(sqrt(2 / 9), 0))
  by_size <- expected_richness(comm, size = c(none = 0, all = 3))
  expect_identical(by_size$name, c("none", "all"))
  expect_equal(by_size$expected, c(0, 2))
  expect_equal(by_size$expected_sd, c(0, 0))
  expect_false("name" %in% names(expected_richness(comm, size = 1)))
})

test_that("the expectation and its sd are vegan's rarefaction of the pooled BCI table", {
  skip_if_not_installed("vegan")
  data("BCI", package = "vegan", envir = environment())
  sizes <- c(1, 17, 448, 1000, 5000, 20000, sum(BCI))
  ours <- expected_richness(BCI, size = sizes)
  theirs <- vegan::rarefy(colSums(BCI), sample = sizes, se = TRUE)
  expect_equal(ours$expected, unname(theirs[".S", ]), tolerance = 1e-9)
  # Of one individual the richness is always 1: vegan's sd comes out as 5e-6 there, from
  # cancellation, where ours is 0.
  expect_identical(ours$expected_sd[1], 0)
  expect_equal(ours$expected_sd[-1], unname(theirs[".se", -1]), tolerance = 1e-9)
  by_site <- expected_richness(BCI)
  expect_equal(by_site$expected, as.vector(vegan::rarefy(colSums(BCI), sample = rowSums(BCI))), tolerance = 1e-9)
})
