# Checks of the arguments, each stopping with an R error in the name of the user's call.

stop_input <- function(message, call) stop(simpleError(message, call))

# The community table as the engine takes it: an integer matrix of sites x species with
# the site and species names. Stops at the first unusable cell in reading order (row by
# row), naming its row, column, site and species.
community_table <- function(comm, call) {
  if (is.data.frame(comm)) {
    numeric <- vapply(comm, is.numeric, logical(1))
    if (!all(numeric)) {
      j <- which(!numeric)[1]
      stop_input(sprintf(paste("comm, column %d (\"%s\") is of class %s: comm must hold",
                               "counts of individuals only, sites as rows and species as columns"),
                         j, names(comm)[j], class(comm[[j]])[1]), call)
    }
    counts <- as.matrix(comm)
  } else if (is.matrix(comm) && is.numeric(comm)) {
    counts <- comm
  } else {
    stop_input(paste("comm must be a numeric matrix or a data frame of counts of individuals,",
                     "sites as rows and species as columns"), call)
  }
  if (nrow(counts) == 0) stop_input("comm has no sites (rows)", call)
  if (ncol(counts) == 0) stop_input("comm has no species (columns)", call)
  sites <- rownames(counts)
  if (is.null(sites)) sites <- as.character(seq_len(nrow(counts)))
  species <- colnames(counts)
  if (is.null(species)) species <- as.character(seq_len(ncol(counts)))

  bad <- is.na(counts)
  fine <- !bad
  values <- counts[fine]
  bad[fine] <- values < 0 | values != floor(values) | values > .Machine$integer.max
  if (any(bad)) {
    cells <- which(bad, arr.ind = TRUE)
    cell <- cells[order(cells[, 1], cells[, 2])[1], ]
    value <- counts[cell[1], cell[2]]
    problem <- if (is.na(value)) {
      "is missing: every cell must be a count of individuals"
    } else if (value < 0) {
      "is negative: a count of individuals is 0 or more"
    } else if (value > .Machine$integer.max) {
      sprintf("is more individuals than a cell can hold (at most %d)", .Machine$integer.max)
    } else {
      paste("is not a whole number of individuals: a richness null model places individuals,",
            "so cover, frequencies or percentages cannot stand for them")
    }
    stop_input(sprintf("comm, row %d, column %d (site \"%s\", species \"%s\"): %s %s",
                       cell[1], cell[2], sites[cell[1]], species[cell[2]],
                       format(value, digits = 15), problem), call)
  }
  storage.mode(counts) <- "integer"
  dimnames(counts) <- NULL
  list(counts = counts, sites = sites, species = species)
}

# The groups of the sites: labels in the order of the factor's levels (unused levels
# dropped), the group of each site (NA for none), and the order in which the engine takes
# the sites, group by group, keeping their order within a group, the ungrouped last.
site_groups <- function(groups, sites, call) {
  n <- length(sites)
  if (is.null(groups)) {
    return(list(labels = character(), index = rep(NA_integer_, n), order = seq_len(n), sizes = integer()))
  }
  if (!is.atomic(groups) || !is.null(dim(groups))) {
    stop_input("groups must be a vector or factor with one entry per site (row of comm)", call)
  }
  if (length(groups) != n) {
    stop_input(sprintf(paste("groups has %d entries but comm has %d sites (rows):",
                             "give one group per site, NA for a site in no group"),
                       length(groups), n), call)
  }
  f <- droplevels(as.factor(groups))
  index <- as.integer(f)
  list(labels = levels(f), index = index, order = order(index, na.last = TRUE),
       sizes = tabulate(index, nlevels(f)))
}

# A whole number from low to high, as a double (seeds reach beyond R's integers).
whole_number <- function(value, name, low, high, call) {
  if (!is.numeric(value) || length(value) != 1 || is.na(value) || value != floor(value) ||
      value < low || value > high) {
    stop_input(sprintf("%s must be one whole number from %s to %s", name,
                       format(low, scientific = FALSE), format(high, scientific = FALSE)), call)
  }
  as.double(value)
}

# Threads: by default one per core; never more than richnull-batch takes.
thread_count <- function(threads, call) {
  if (is.null(threads)) {
    threads <- parallel::detectCores()
    if (is.na(threads)) threads <- 1
    threads <- min(threads, 1024)
  }
  as.integer(whole_number(threads, "threads", 1, 1024, call))
}
