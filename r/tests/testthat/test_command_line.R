# The same table as a data file for richnull-batch, its sites in the order the engine
# takes them: group by group in the order of the labels, the ungrouped last.
write_data_file <- function(path, comm, groups, engine_order) {
  sizes <- rowSums(comm)[engine_order]
  group_sizes <- as.vector(table(factor(groups)))
  lines <- c("samples", length(sizes), sizes,
             "groups", length(group_sizes), group_sizes,
             "species", paste(colnames(comm), colSums(comm)))
  writeLines(as.character(lines), path)
}

# Few species of many individuals, which the engine places species by species, where the
# small table's individuals are shuffled: both strategies of the fast method.
abundant_comm <- matrix(c(120, 40, 300, 35, 0, 210, 90, 160, 15, 260, 5, 75), nrow = 4,
                        dimnames = list(c("p1", "p2", "p3", "p4"), c("x", "y", "z")))
abundant_groups <- c("b", "a", "b", "a")

test_that("null_richness equals richnull-batch's results file value for value, at one seed and method", {
  batch <- Sys.getenv("RICHNULL_BATCH_BINARY")
  skip_if(batch == "", "RICHNULL_BATCH_BINARY does not name a richnull-batch program")
  small <- list(small_comm, small_groups, small_engine_order)
  abundant <- list(abundant_comm, abundant_groups, c(2, 4, 1, 3))
  # table, seed, method, threads: more than one chunk of 64 placements, on more than one
  # thread.
  runs <- list(list(small, "20240601", "fast", 2), list(small, "4294967296", "fast", 1),
               list(small, "-87654321", "classic", 1), list(abundant, "7", "fast", 2),
               list(abundant, "-5", "classic", 1))
  for (run in runs) {
    comm <- run[[1]][[1]]
    groups <- run[[1]][[2]]
    engine_order <- run[[1]][[3]]
    data_file <- tempfile(fileext = ".txt")
    write_data_file(data_file, comm, groups, engine_order)
    results_file <- tempfile(fileext = ".txt")
    output <- suppressWarnings(system2(batch, c("-q", "-n", "300", "-s", run[[2]], "-m", run[[3]], data_file,
                                                results_file), stdout = TRUE, stderr = TRUE))
    expect_null(attr(output, "status"), label = paste(output, collapse = "\n"))
    expected <- as.matrix(utils::read.table(results_file, header = TRUE))
    null <- null_richness(comm, groups, iterations = 300, seed = as.numeric(run[[2]]), method = run[[3]],
                          threads = run[[4]])
    # SAMPLE_k is the engine's k-th site; the groups come in the same order in both.
    sites <- nrow(comm)
    expected <- expected[, c(match(seq_len(sites), engine_order), sites + seq_along(unique(na.omit(groups))))]
    expect_identical(unname(null[, ]), unname(expected), label = paste(run[-1], collapse = " "))
  }
})
