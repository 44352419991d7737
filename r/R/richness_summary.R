richness_summary <- function(comm, groups = NULL, iterations = 10000, seed = NULL, ...) {
  call <- sys.call()
  null <- null_richness(comm, groups, iterations, seed, ...)
  table <- community_table(comm, call)
  grouping <- site_groups(groups, table$sites, call)
  threads <- thread_count(list(...)[["threads"]], call)

  # Sizes and observed richness of the sites, then of the groups, as in the null columns.
  grouped <- !is.na(grouping$index)
  site_sizes <- rowSums(table$counts)
  group_counts <- rowsum(table$counts[grouped, , drop = FALSE], grouping$index[grouped])
  sizes <- as.integer(c(site_sizes, rowSums(group_counts)))
  observed <- as.integer(c(rowSums(table$counts > 0), rowSums(group_counts > 0)))

  stats <- engine_call(summarize_richness(null, colnames(null), sizes, observed,
                                          as.integer(colSums(table$counts)), threads), call)
  stats <- lapply(stats, function(x) replace(x, is.nan(x), NA))
  # The columns of the exact null distribution belong after p_upper.
  summary <- data.frame(name = colnames(null), size = sizes, observed = observed,
                        stats, stringsAsFactors = FALSE)
  attr(summary, "seed") <- attr(null, "seed")
  attr(summary, "method") <- attr(null, "method")
  summary
}
