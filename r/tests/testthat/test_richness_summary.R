test_that("sizes and observed richness are the table's own, sites first, then groups by label", {
  summary <- richness_summary(small_comm, small_groups, iterations = 50, seed = 1)
  expect_identical(names(summary), c("name", "size", "observed", "mean", "sd", "q025", "median", "q975",
                                     "expected", "expected_sd", "z", "p_lower", "p_upper"))
  expect_identical(summary$name, c(paste0("s", 1:6), "east", "north", "south"))
  #                         s1  s2  s3 s4  s5 s6 east north south
  expect_identical(summary$size, c(10L, 9L, 10L, 0L, 10L, 9L, 10L, 20L, 18L))
  expect_identical(summary$observed, c(4L, 4L, 4L, 0L, 4L, 4L, 4L, 5L, 5L))
})

test_that("the statistics are R's own of the null matrix at the same seed", {
  seeds <- c(fast = 9, classic = -9)
  for (method in names(seeds)) {
    null <- null_richness(small_comm, small_groups, iterations = 400, seed = seeds[[method]], method = method)
    summary <- richness_summary(small_comm, small_groups, iterations = 400, seed = seeds[[method]], method = method)
    expect_identical(attr(summary, "seed"), seeds[[method]])
    expect_identical(attr(summary, "method"), method)
    expect_equal(summary$mean, unname(colMeans(null)))
    expect_equal(summary$sd, unname(apply(null, 2, sd)))
    quantiles <- apply(null, 2, quantile, probs = c(0.025, 0.5, 0.975), type = 7)
    expect_equal(summary$q025, unname(quantiles[1, ]))
    expect_equal(summary$median, unname(quantiles[2, ]))
    expect_equal(summary$q975, unname(quantiles[3, ]))
    observed <- summary$observed
    expect_equal(summary$p_lower, unname((colSums(t(t(null) <= observed)) + 1) / 401))
    expect_equal(summary$p_upper, unname((colSums(t(t(null) >= observed)) + 1) / 401))
    exact <- expected_richness(small_comm, size = summary$size)
    expect_equal(summary$expected, exact$expected)
    expect_equal(summary$expected_sd, exact$sd)
    spread <- summary$expected_sd > 0
    expect_equal(summary$z[spread], ((observed - exact$expected) / exact$sd)[spread])
    # Undefined where the richness cannot vary: the empty site.
    expect_true(is.na(summary$z[summary$name == "s4"]))
  }
})

test_that("the null means lie within a few standard errors of the exact expectation", {
  summary <- richness_summary(small_comm, small_groups, iterations = 4000, seed = 77)
  error <- summary$expected_sd / sqrt(4000)
  expect_true(all(abs(summary$mean - summary$expected) <= 5 * error + 1e-12))
})
