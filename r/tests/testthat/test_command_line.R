# The same table, groups and seed through richnull-batch, column by column by name.
batch_program <- function() {
  batch <- Sys.getenv("RICHNULL_BATCH_BINARY")
  skip_if(batch == "", "RICHNULL_BATCH_BINARY does not name a richnull-batch program")
  batch
}

# Runs richnull-batch on comm as a table of sites by species with its groups file (every
# site grouped, listed in reverse table order, so that the file's order of the groups is
# not the table's), or, where some sites are in no group, as the plain data file of the
# sites in the engine's order. Returns the results with the columns named as in R, and
# for a table richnull-batch's summary.
run_batch <- function(comm, groups, engine_order, arguments) {
  directory <- tempfile()
  dir.create(directory)
  on.exit(unlink(directory, recursive = TRUE))
  file <- function(name) file.path(directory, name)
  if (anyNA(groups)) {
    sizes <- rowSums(comm)[engine_order]
    labels <- unique(na.omit(groups))
    writeLines(as.character(c("samples", length(sizes), sizes, "groups", length(labels),
                              as.vector(table(factor(groups, labels))), "species",
                              paste(colnames(comm), colSums(comm)))), file("data.txt"))
    input <- file("data.txt")
    names <- c(rownames(comm)[engine_order], labels)
  } else {
    utils::write.csv(comm, file("table.csv"), quote = FALSE)
    listed <- rev(seq_len(nrow(comm)))
    utils::write.csv(data.frame(sample = rownames(comm)[listed], group = groups[listed]), file("groups.csv"),
                     quote = FALSE, row.names = FALSE)
    input <- c("--format", "sites-rows", "--groups", file("groups.csv"), file("table.csv"))
    names <- NULL
  }
  output <- suppressWarnings(system2(batch_program(), c("-q", arguments, "--summary", file("summary.tsv"),
                                                        input, file("results.tsv")),
                                     stdout = TRUE, stderr = TRUE))
  expect_null(attr(output, "status"), label = paste(output, collapse = "\n"))
  results <- as.matrix(utils::read.delim(file("results.tsv"), check.names = FALSE))
  if (is.null(names)) {
    # The table's order of the sites, then the groups by their first appearance among them.
    expect_identical(colnames(results), c(rownames(comm), unique(groups)))
    return(list(results = results, summary = utils::read.delim(file("summary.tsv"))))
  }
  colnames(results) <- names
  list(results = results)
}

# Few species of many individuals, which the engine places species by species, where the
# small table's individuals are shuffled: both strategies of the fast method.
abundant_comm <- matrix(c(120, 40, 300, 35, 0, 210, 90, 160, 15, 260, 5, 75), nrow = 4,
                        dimnames = list(c("p1", "p2", "p3", "p4"), c("x", "y", "z")))
abundant_groups <- c("b", "a", "b", "a")

test_that("null_richness equals richnull-batch's results column by column, by name, at one seed and method", {
  small <- list(small_comm, small_groups, small_engine_order)
  everywhere <- list(small_comm, c("west", "north", "west", "north", "east", "west"), c(1, 3, 6, 2, 4, 5))
  abundant <- list(abundant_comm, abundant_groups, c(1, 3, 2, 4))
  # table, seed, method, threads: more than one chunk of 64 placements, on more than one
  # thread; seeds beyond 2^53 as text.
  runs <- list(list(small, "20240601", "fast", 2), list(everywhere, "18446744073709551615", "fast", 1),
               list(small, "-87654321", "classic", 1), list(abundant, "7", "fast", 2),
               list(everywhere, "-5", "classic", 1), list(abundant, "9007199254740993", "fast", 2))
  for (run in runs) {
    comm <- run[[1]][[1]]
    groups <- run[[1]][[2]]
    batch <- run_batch(comm, groups, run[[1]][[3]], c("-n", "300", "-s", run[[2]], "-m", run[[3]]))
    null <- null_richness(comm, factor(groups, levels = rev(sort(unique(groups)))), iterations = 300,
                          seed = run[[2]], method = run[[3]], threads = run[[4]])
    expect_identical(attr(null, "seed"), run[[2]])
    expect_setequal(colnames(null), colnames(batch$results))
    expect_identical(unclass(null)[, ], batch$results[, colnames(null)], label = paste(run[-1], collapse = " "))
  }
})

test_that("richness_summary equals richnull-batch's summary line by line, by name, exact columns and all", {
  groups <- c("west", "north", "west", "north", "east", "west")
  for (method in c("fast", "classic")) {
    seed <- if (method == "fast") "31" else "-31"
    batch <- run_batch(small_comm, groups, NULL, c("-n", "500", "-s", seed, "-m", method))$summary
    ours <- richness_summary(small_comm, groups, iterations = 500, seed = seed, method = method)
    theirs <- batch[match(ours$name, batch$name), ]
    expect_identical(ours$size, as.double(theirs$size))
    expect_identical(ours$observed, theirs$observed)
    numbers <- setdiff(names(theirs), c("column", "name", "size", "observed"))
    expect_setequal(numbers, setdiff(names(ours), c("name", "kind", "size", "observed")))
    # richnull-batch writes six digits after the point, p-values and the like six significant ones.
    for (column in numbers) {
      a <- ours[[column]]
      b <- theirs[[column]]
      same <- (is.na(a) & is.na(b)) | (!is.na(a) & !is.na(b) & (a == b | abs(a - b) <= 5.000001e-7 + 5e-6 * abs(a)))
      expect_true(all(same), label = sprintf("%s (%s): %s against richnull-batch's %s", column, method,
                                             paste(a, collapse = " "), paste(b, collapse = " ")))
    }
  }
})
