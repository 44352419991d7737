test_that("sizes and observed richness are the table's own, sites first, then groups", {
  summary <- richness_summary(small_comm, small_groups, iterations = 50, seed = 1)
  expect_s3_class(summary, c("richnull_summary", "data.frame"), exact = TRUE)
  monte_carlo <- c("name", "kind", "size", "observed", "mean", "sd", "q025", "median", "q975", "expected",
                   "expected_sd", "z", "p_lower", "p_upper", "p_lower_se", "p_upper_se")
  exact <- c("q025_exact", "median_exact", "q975_exact", "p_lower_exact", "p_upper_exact", "p_mid", "ses_probit",
             "exact_error")
  expect_identical(names(summary), c(monte_carlo, exact))
  expect_identical(summary$name, c(paste0("s", 1:6), "north", "south", "east"))
  expect_identical(summary$kind, rep(c("sample", "group"), c(6, 3)))
  #                         s1  s2  s3 s4  s5 s6 north south east
  expect_identical(summary$size, c(10, 9, 10, 0, 10, 9, 20, 18, 10))
  expect_identical(summary$observed, c(4L, 4L, 4L, 0L, 4L, 4L, 5L, 5L, 4L))
  expect_identical(names(richness_summary(small_comm, iterations = 50, seed = 1, exact = FALSE)), monte_carlo)
  null <- null_richness(small_comm, small_groups, iterations = 50, seed = 1)
  expect_identical(summary(null), summary)
  expect_identical(attr(summary, "seed"), "1")
})

test_that("the statistics are R's own of the null matrix at the same seed", {
  seeds <- c(fast = 9, classic = -9)
  for (method in names(seeds)) {
    null <- null_richness(small_comm, small_groups, iterations = 400, seed = seeds[[method]], method = method)
    summary <- richness_summary(small_comm, small_groups, iterations = 400, seed = seeds[[method]], method = method)
    expect_identical(attr(summary, "seed"), as.character(seeds[[method]]))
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
    expect_equal(summary$p_lower_se, sqrt(summary$p_lower * (1 - summary$p_lower) / 400))
    exact <- expected_richness(small_comm, size = summary$size)
    expect_equal(summary$expected, exact$expected)
    expect_equal(summary$expected_sd, exact$expected_sd)
    spread <- summary$expected_sd > 0
    expect_equal(summary$z[spread], ((observed - exact$expected) / exact$expected_sd)[spread])
    # Undefined where the richness cannot vary: the empty site.
    expect_true(is.na(summary$z[summary$name == "s4"]))
  }
})

test_that("the null means lie within a few standard errors of the exact expectation", {
  summary <- richness_summary(small_comm, small_groups, iterations = 4000, seed = 77)
  error <- summary$expected_sd / sqrt(4000)
  expect_true(all(abs(summary$mean - summary$expected) <= 5 * error + 1e-12))
})

test_that("the exact columns are those of the exact distribution, itself the count of all subsets of a tiny table", {
  # Species of 3, 2, 1 and 1 individuals over three sites: every subset of k of the 7
  # individuals is as likely, so the pmf at k is the share of the subsets with r species.
  tiny <- matrix(c(2, 1, 0, 0,
                   1, 1, 0, 1,
                   0, 0, 1, 0), nrow = 3, byrow = TRUE, dimnames = list(c("a", "b", "c"), c("p", "q", "r", "w")))
  individuals <- rep(seq_len(ncol(tiny)), colSums(tiny))
  pmf <- exact_distribution(tiny, sizes = 0:7)
  expect_identical(names(pmf), c("size", "richness", "probability"))
  for (k in 0:7) {
    richness <- if (k == 0) 0 else apply(utils::combn(7, k), 2, function(s) length(unique(individuals[s])))
    counted <- tabulate(richness + 1, 5) / length(richness)
    expect_equal(pmf$probability[pmf$size == k], counted, tolerance = 1e-14, label = paste("size", k))
  }
  named <- exact_distribution(tiny)
  expect_identical(unique(named$name), c("a", "b", "c"))
  expect_identical(named$size, rep(c(3, 3, 1), each = 5))

  summary <- richness_summary(tiny, c("x", "x", NA), iterations = 30, seed = 2)
  for (i in seq_len(nrow(summary))) {
    p <- pmf$probability[pmf$size == summary$size[i]]
    x <- summary$observed[i]
    r <- seq_along(p) - 1
    expect_equal(summary$p_lower_exact[i], sum(p[r <= x]))
    expect_equal(summary$p_upper_exact[i], sum(p[r >= x]))
    expect_equal(summary$p_mid[i], sum(p[r < x]) + p[r == x] / 2)
    expect_equal(summary$ses_probit[i], qnorm(summary$p_mid[i]))
    expect_identical(c(summary$q025_exact[i], summary$median_exact[i], summary$q975_exact[i]),
                     as.double(vapply(c(0.025, 0.5, 0.975), function(q) min(r[cumsum(p) >= q - 1e-12]), 0)))
    expect_equal(summary$expected[i], sum(r * p))
    expect_equal(summary$expected_sd[i], sqrt(sum(r^2 * p) - sum(r * p)^2))
  }
})

test_that("print and plot show the results in a few lines and two panels", {
  summary <- richness_summary(small_comm, small_groups, iterations = 100, seed = 4)
  shown <- capture.output(print(summary))
  expect_identical(shown[1], "richnull summary: 6 samples, 3 groups; 100 iterations, method fast, seed 4")
  null <- null_richness(small_comm, small_groups, iterations = 100, seed = 4)
  file <- tempfile(fileext = ".pdf")
  grDevices::pdf(file)
  expect_identical(plot(summary), summary)
  # Two panels: the second starts a page of its own only when the first was not beside it.
  expect_identical(graphics::par("mfrow"), c(1L, 1L))
  plot(null)
  grDevices::dev.off()
  expect_gt(file.size(file), 4000)
  unlink(file)
})

test_that("the exact columns and distributions are the same on any number of threads", {
  # Many individuals of many species: sizes that the exact distribution computes one by
  # one, shared out over the threads.
  comm <- matrix(rep(c(150, 220, 90, 310, 45), length.out = 4 * 400), nrow = 4,
                 dimnames = list(paste0("s", 1:4), paste0("t", 1:400)))
  groups <- c("a", "b", "a", "b")
  one <- richness_summary(comm, groups, iterations = 20, seed = 1, threads = 1)
  expect_false(anyNA(one$p_mid))
  expect_identical(richness_summary(comm, groups, iterations = 20, seed = 1, threads = 2), one)
  sizes <- c(10, 5000, 120000)
  expect_identical(exact_distribution(comm, sizes, threads = 2), exact_distribution(comm, sizes, threads = 1))
})
