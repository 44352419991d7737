richness_summary <- function(comm, groups = NULL, iterations = 10000, seed = NULL, exact = TRUE, ...) {
  call <- sys.call()
  null <- null_richness(comm, groups, iterations, seed, ...)
  summarize_null(null, exact, list(...)[["threads"]], call)
}

summary.richnull_null <- function(object, exact = TRUE, threads = NULL, ...) {
  summarize_null(object, exact, threads, sys.call())
}

# The summary of a null matrix with the table's sizes and observed richness it carries:
# one row per column, sites then groups.
summarize_null <- function(null, exact, threads, call) {
  if (!isTRUE(exact) && !isFALSE(exact)) stop_input("exact must be TRUE or FALSE", call)
  threads <- thread_count(threads, call)
  sizes <- attr(null, "sizes")
  observed <- attr(null, "observed")
  stats <- engine_call(summarize_richness(unclass(null), colnames(null), sizes, observed, attr(null, "abund"),
                                          threads, exact), call)
  summary <- data.frame(name = colnames(null), kind = attr(null, "kind"), size = sizes, observed = observed,
                        stats, stringsAsFactors = FALSE)
  structure(summary, class = c("richnull_summary", "data.frame"), seed = attr(null, "seed"),
            method = attr(null, "method"), iterations = nrow(null), abund = attr(null, "abund"))
}
