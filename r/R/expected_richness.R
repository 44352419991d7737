expected_richness <- function(comm, size = NULL) {
  call <- sys.call()
  table <- community_table(comm, call)
  abund <- colSums(table$counts)
  if (any(abund > .Machine$integer.max)) {
    j <- which(abund > .Machine$integer.max)[1]
    stop_input(sprintf("comm, column %d (species \"%s\") holds more than %d individuals",
                       j, table$species[j], .Machine$integer.max), call)
  }
  total <- sum(abund)
  if (is.null(size)) {
    size <- rowSums(table$counts)
    names <- table$sites
  } else {
    if (!is.numeric(size) || length(size) == 0 || anyNA(size) || any(size != floor(size)) ||
        any(size < 0) || any(size > total)) {
      stop_input(sprintf("size must hold whole numbers of individuals from 0 to %s, the individuals in comm",
                         format(total, scientific = FALSE)), call)
    }
    names <- names(size)
  }
  moments <- exact_moments(as.integer(abund), as.double(size), thread_count(NULL, call))
  result <- data.frame(size = as.double(size), expected = moments$expected, sd = moments$sd)
  if (!is.null(names)) result <- cbind(name = names, result, stringsAsFactors = FALSE)
  result
}
