expected_richness <- function(comm, size = NULL) {
  call <- sys.call()
  table <- community_of(comm, NULL, call)
  margins <- table_margins(table$counts, rep(NA_integer_, length(table$sites)), character())
  size <- checked_sizes(size, "size", table, margins, call)
  moments <- exact_moments(margins$abund, as.double(size), thread_count(NULL, call))
  result <- data.frame(size = as.double(size), expected = moments$expected, expected_sd = moments$sd)
  if (!is.null(names(size))) result <- cbind(name = names(size), result, stringsAsFactors = FALSE)
  result
}

exact_distribution <- function(comm, sizes = NULL, threads = NULL) {
  call <- sys.call()
  table <- community_of(comm, NULL, call)
  margins <- table_margins(table$counts, rep(NA_integer_, length(table$sites)), character())
  sizes <- checked_sizes(sizes, "sizes", table, margins, call)
  threads <- thread_count(threads, call)
  pmfs <- engine_call(exact_pmfs(margins$abund, as.double(sizes), threads), call)
  richness <- seq_len(nrow(pmfs)) - 1L
  result <- data.frame(size = rep(as.double(sizes), each = nrow(pmfs)), richness = rep(richness, length(sizes)),
                       probability = as.vector(pmfs))
  if (!is.null(names(sizes))) {
    result <- cbind(name = rep(names(sizes), each = nrow(pmfs)), result, stringsAsFactors = FALSE)
  }
  result
}

# The sizes asked for, or by default those of the sites, named after them; whole numbers
# of individuals from 0 to all of them.
checked_sizes <- function(size, name, table, margins, call) {
  if (is.null(size)) return(stats::setNames(margins$site_sizes, table$sites))
  total <- sum(margins$abund)
  if (!is.numeric(size) || length(size) == 0 || anyNA(size) || any(size != floor(size)) ||
      any(size < 0) || any(size > total)) {
    stop_input(sprintf("%s must hold whole numbers of individuals from 0 to %s, the individuals in comm",
                       name, format(total, scientific = FALSE)), call)
  }
  size
}
