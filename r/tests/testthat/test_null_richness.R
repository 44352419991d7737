test_that("columns are comm's sites in its order, then the groups by label, whatever the groups' order", {
  seeds <- c(fast = 11, classic = -11)
  for (method in names(seeds)) {
    null <- null_richness(small_comm, small_groups, iterations = 300, seed = seeds[[method]], method = method)
    expect_identical(typeof(null), "integer")
    expect_identical(dimnames(null), list(NULL, c(paste0("s", 1:6), "east", "north", "south")))
    # Each column behaves as its own site or group, which a column taken from another
    # place would not.
    expect_true(all(null[, "s4"] == 0))
    expect_identical(null[, "east"], null[, "s5"])
    expect_true(all(null[, "north"] >= pmax(null[, "s1"], null[, "s3"])))
    expect_true(all(null[, "south"] >= pmax(null[, "s2"], null[, "s6"])))
    sizes <- rowSums(small_comm)
    for (site in rownames(small_comm)) expect_true(all(null[, site] <= min(sizes[[site]], ncol(small_comm))))
    # The placements differ from one another.
    expect_gt(length(unique(null[, "s5"])), 1)
  }
})

test_that("set.seed() makes a run repeatable, and the seed kept with it repeats it", {
  for (method in c("fast", "classic")) {
    set.seed(42)
    first <- null_richness(small_comm, small_groups, iterations = 200, method = method)
    set.seed(42)
    again <- null_richness(small_comm, small_groups, iterations = 200, method = method)
    expect_identical(again, first)
    expect_identical(attr(first, "method"), method)
    expect_identical(null_richness(small_comm, small_groups, iterations = 200, method = method,
                                   seed = attr(first, "seed")), first)
    set.seed(43)
    expect_false(identical(null_richness(small_comm, small_groups, iterations = 200, method = method), first))
  }
})

test_that("the fast method gives the same rows on any number of threads, and a shorter run is the start of a longer", {
  one <- null_richness(small_comm, small_groups, iterations = 500, seed = 5, threads = 1)
  two <- null_richness(small_comm, small_groups, iterations = 500, seed = 5, threads = 2)
  expect_identical(two, one)
  shorter <- null_richness(small_comm, small_groups, iterations = 130, seed = 5, threads = 2)
  expect_identical(shorter[, ], one[1:130, ])
})

test_that("a data frame gives what the same counts as a matrix give, names and all", {
  frame <- as.data.frame(small_comm)
  expect_identical(null_richness(frame, iterations = 100, seed = 3),
                   null_richness(small_comm, iterations = 100, seed = 3))
  unnamed <- null_richness(unname(small_comm), iterations = 10, seed = 3)
  expect_identical(colnames(unnamed), as.character(1:6))
})
