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

test_that("null_richness equals richnull-batch's results file value for value, at one seed and method", {
  batch <- Sys.getenv("RICHNULL_BATCH_BINARY")
  skip_if(batch == "", "RICHNULL_BATCH_BINARY does not name a richnull-batch program")
  data_file <- tempfile(fileext = ".txt")
  write_data_file(data_file, small_comm, small_groups, small_engine_order)
  # seed, method, threads: more than one chunk of 64 placements, on more than one thread.
  runs <- list(list("20240601", "fast", 2), list("4294967296", "fast", 1), list("-87654321", "classic", 1))
  for (run in runs) {
    results_file <- tempfile(fileext = ".txt")
    output <- suppressWarnings(system2(batch, c("-q", "-n", "300", "-s", run[[1]], "-m", run[[2]], data_file,
                                                results_file), stdout = TRUE, stderr = TRUE))
    expect_null(attr(output, "status"), label = paste(output, collapse = "\n"))
    expected <- as.matrix(utils::read.table(results_file, header = TRUE))
    null <- null_richness(small_comm, small_groups, iterations = 300, seed = as.numeric(run[[1]]),
                          method = run[[2]], threads = run[[3]])
    # SAMPLE_k is the engine's k-th site; the groups come in the same order in both.
    sites <- nrow(small_comm)
    expected <- expected[, c(match(seq_len(sites), small_engine_order), sites + 1:3)]
    expect_identical(unname(null[, ]), unname(expected), label = paste(run, collapse = " "))
  }
})
