test_that("unusable cells stop with an error naming the first one row by row, its site and species", {
  cell <- function(row, column, value) {
    comm <- small_comm
    comm[row, column] <- value
    comm
  }
  two_bad <- cell(3, 1, -2)
  two_bad[2, 4] <- 0.5
  cases <- list(
    list(cell(2, 3, 2.5), paste("comm, row 2, column 3 (site \"s2\", species \"C\"): 2.5 is not a whole number",
                                "of individuals: a richness null model places individuals, so cover,",
                                "frequencies or percentages cannot stand for them")),
    list(cell(6, 7, -1), "comm, row 6, column 7 (site \"s6\", species \"G\"): -1 is negative: a count of individuals is 0 or more"),
    list(cell(1, 2, NA), "comm, row 1, column 2 (site \"s1\", species \"B\"): NA is missing: every cell must be a count of individuals"),
    list(cell(4, 1, 3e9), paste("comm, row 4, column 1 (site \"s4\", species \"A\"): 3e+09 is more individuals",
                                "than a cell can hold (at most 2147483647)")),
    list(two_bad, "comm, row 2, column 4 (site \"s2\", species \"D\"): 0.5 is not a whole number of individuals"),
    list(data.frame(A = 1:3, habitat = c("wet", "dry", "wet"), B = 3:1),
         "comm, column 2 (\"habitat\") is of class character: comm must hold counts of individuals only"),
    list(data.frame(A = 1:2, B = factor(c("x", "y"))), "comm, column 2 (\"B\") is of class factor"),
    list(matrix(c("1", "2"), 1), "comm must be a numeric matrix, a data frame of counts of individuals, a sparse Matrix"),
    list(small_comm[0, ], "comm has no sites (rows)")
  )
  for (case in cases) {
    for (f in list(null_richness, richness_summary)) {
      e <- error_of(f(case[[1]], iterations = 10))
      expect_s3_class(e, "error")
      expect_true(startsWith(conditionMessage(e), case[[2]]), label = conditionMessage(e))
    }
  }
})

test_that("errors name the user's call, and bad arguments say what they take", {
  seeds <- "seed must be one whole number from %s, given as a number (exact up to 2^53) or as text of its digits"
  fast_seeds <- sprintf(seeds, "0 to 18446744073709551615")
  classic_seeds <- sprintf(seeds, "-2147483647 to -1")
  cases <- list(
    list(quote(null_richness(small_comm, groups = c("a", "b"))),
         "groups has 2 entries but comm has 6 sites (rows): give one group per site, NA for a site in no group"),
    list(quote(null_richness(small_comm, groups = data.frame(g = 1:6))),
         "groups must be a vector or factor with one entry per site (row of comm)"),
    list(quote(null_richness(small_comm, iterations = 0)), "iterations must be one whole number from 1 to 2147483647"),
    list(quote(null_richness(small_comm, iterations = 2.5)), "iterations must be one whole number from 1 to 2147483647"),
    list(quote(null_richness(small_comm, seed = -1)), fast_seeds),
    list(quote(null_richness(small_comm, seed = "18446744073709551616")), fast_seeds),
    list(quote(null_richness(small_comm, seed = "007")), fast_seeds),
    list(quote(null_richness(small_comm, seed = 2^53 + 2)), fast_seeds),
    list(quote(null_richness(small_comm, seed = 0, method = "classic")), classic_seeds),
    list(quote(null_richness(small_comm, seed = "-2147483648", method = "classic")), classic_seeds),
    list(quote(null_richness(small_comm, threads = 0)), "threads must be one whole number from 1 to 1024"),
    list(quote(expected_richness(small_comm, size = 49)),
         "size must hold whole numbers of individuals from 0 to 48, the individuals in comm"),
    list(quote(expected_richness(small_comm, size = c(3, NA))),
         "size must hold whole numbers of individuals from 0 to 48, the individuals in comm")
  )
  for (case in cases) {
    e <- error_of(eval(case[[1]]))
    expect_identical(conditionMessage(e), case[[2]])
    expect_identical(conditionCall(e), case[[1]])
  }
  expect_error(null_richness(small_comm, method = "quick"), "should be one of")
})

test_that("the fast method takes tables beyond richnull's limits, the classic method refuses them naming the fast one", {
  cases <- list(
    list(matrix(1L, nrow = 701, ncol = 2), "comm has 701 sites (rows)"),
    list(matrix(1L, nrow = 2, ncol = 6001), "comm has 6001 species (columns)"),
    list(matrix(3000000L, nrow = 3, ncol = 1), "comm has 9000000 individuals")
  )
  most <- c(700, 6000, 8333333)
  for (i in seq_along(cases)) {
    comm <- cases[[i]][[1]]
    e <- error_of(null_richness(comm, iterations = 2, seed = -1, method = "classic"))
    expect_identical(conditionMessage(e), sprintf(paste0("%s; the classic method places at most %d, as richnull does: ",
                                                         "method = \"fast\" takes it"), cases[[i]][[2]], most[i]))
    null <- null_richness(comm, iterations = 2, seed = 1)
    expect_identical(dim(null), c(2L, nrow(comm)))
    expect_true(all(null >= 1 & t(t(null) <= pmin(rowSums(comm), ncol(comm)))))
  }
})
