test_that("columns are comm's sites in its order, then the groups in the order of their first appearance", {
  seeds <- c(fast = 11, classic = -11)
  for (method in names(seeds)) {
    null <- null_richness(small_comm, small_groups, iterations = 300, seed = seeds[[method]], method = method)
    expect_s3_class(null, "richnull_null")
    expect_identical(typeof(null), "integer")
    expect_identical(dimnames(null), list(NULL, c(paste0("s", 1:6), "north", "south", "east")))
    expect_identical(attr(null, "kind"), rep(c("sample", "group"), c(6, 3)))
    expect_identical(attr(null, "sizes"), c(10, 9, 10, 0, 10, 9, 20, 18, 10))
    expect_identical(attr(null, "observed"), c(4L, 4L, 4L, 0L, 4L, 4L, 5L, 5L, 4L))
    expect_identical(attr(null, "abund"), unname(colSums(small_comm)))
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

test_that("a factor's level order shows the groups in that order with the same values; its NA level is no group", {
  by_appearance <- null_richness(small_comm, small_groups, iterations = 200, seed = 8)
  levels <- factor(small_groups, levels = c("south", "east", "north"))
  by_level <- null_richness(small_comm, levels, iterations = 200, seed = 8)
  expect_identical(colnames(by_level)[7:9], c("south", "east", "north"))
  expect_identical(unclass(by_level)[, colnames(by_appearance)], unclass(by_appearance)[, ])
  with_na_level <- null_richness(small_comm, addNA(levels), iterations = 200, seed = 8)
  expect_identical(with_na_level, by_level)
})

test_that("the seed is kept as its digits, beyond 2^53 too, and prints with all of them", {
  set.seed(2)
  drawn <- null_richness(small_comm, iterations = 5)
  expect_match(attr(drawn, "seed"), "^[0-9]+$")
  expect_identical(null_richness(small_comm, iterations = 5, seed = attr(drawn, "seed")), drawn)
  expect_identical(null_richness(small_comm, iterations = 5, seed = as.numeric(attr(drawn, "seed"))), drawn)
  big <- null_richness(small_comm, iterations = 5, seed = "9007199254740993")
  expect_identical(attr(big, "seed"), "9007199254740993")
  expect_false(identical(unclass(big), unclass(null_richness(small_comm, iterations = 5, seed = 2^53))))
  shown <- capture.output(print(big))
  expect_identical(shown[1:2], c("richnull null distribution: 5 iterations (rows) x 6 columns: 6 samples, 0 groups",
                                 "method fast, seed 9007199254740993"))
  # The first rows, not all of them.
  long <- capture.output(print(null_richness(small_comm, small_groups, iterations = 1000, seed = 1)))
  expect_length(long, 2 + 7 + 1)
  expect_identical(long[10], "... 994 more rows ")
})

test_that("a result beyond a quarter of the memory is refused before it is made, with its size", {
  # 8 TB: beyond a quarter of any machine's memory.
  wide <- matrix(1L, nrow = 1000, ncol = 60)
  e <- error_of(null_richness(wide, iterations = .Machine$integer.max))
  expect_match(conditionMessage(e), paste("^the result of 2147483647 iterations x 1000 columns takes 8589934588000",
                                          "bytes \\([0-9.]+ TiB\\), more than a quarter of the memory, .*: ask for",
                                          "fewer iterations, or run richnull-batch, which writes them to a file$"))
  expect_identical(conditionCall(e), quote(null_richness(wide, iterations = .Machine$integer.max)))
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
  expect_identical(unclass(shorter)[, ], unclass(one)[1:130, ])
})

test_that("a data frame gives what the same counts as a matrix give, names and all", {
  frame <- as.data.frame(small_comm)
  expect_identical(null_richness(frame, iterations = 100, seed = 3),
                   null_richness(small_comm, iterations = 100, seed = 3))
  unnamed <- null_richness(unname(small_comm), iterations = 10, seed = 3)
  expect_identical(colnames(unnamed), as.character(1:6))
})
