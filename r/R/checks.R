# Checks of the arguments, each stopping with an R error in the name of the user's call.

stop_input <- function(message, call) stop(simpleError(message, call))

# The groups of the sites. The engine takes them in the order of their first appearance
# among the sites, as richnull-batch does; labels and index (one per site, NA for none)
# are in that order. shown is the order the results show the groups in: a factor's
# levels, otherwise the engine's.
# NA, and a factor's NA level, mean no group.
site_groups <- function(groups, sites, call) {
  n <- length(sites)
  if (is.null(groups)) {
    return(list(labels = character(), index = rep(NA_integer_, n), shown = integer()))
  }
  if (!is.atomic(groups) || !is.null(dim(groups))) {
    stop_input("groups must be a vector or factor with one entry per site (row of comm)", call)
  }
  if (length(groups) != n) {
    stop_input(sprintf(paste("groups has %d entries but comm has %d sites (rows):",
                             "give one group per site, NA for a site in no group"),
                       length(groups), n), call)
  }
  f <- droplevels(factor(groups, exclude = NA))
  named <- as.character(f)
  labels <- unique(named[!is.na(named)])
  index <- match(named, labels)
  shown <- if (is.factor(groups)) match(levels(f), labels) else seq_along(labels)
  list(labels = labels, index = index, shown = shown)
}

# A whole number from low to high, as a double.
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

# Seeds as richnull-batch's -s takes them, kept as their decimal digits: a double holds
# whole numbers exactly only up to 2^53, and the fast method's reach 2^64 - 1. Numbers
# are taken where they are exact, text for any seed. The classic seeds are the state
# words -2147483647 to -1: 0, positive words and -2^31 would all start the generator as
# -1 does.
seed_text <- function(seed, method, call) {
  fast <- method == "fast"
  range <- if (fast) "0 to 18446744073709551615" else "-2147483647 to -1"
  refuse <- function() {
    stop_input(sprintf(paste("seed must be one whole number from %s, given as a number",
                             "(exact up to 2^53) or as text of its digits"), range), call)
  }
  if (length(seed) != 1 || is.na(seed)) refuse()
  if (is.numeric(seed)) {
    if (seed != floor(seed) || abs(seed) > 2^53) refuse()
    seed <- sprintf("%.0f", seed)
  } else if (!is.character(seed)) {
    refuse()
  }
  pattern <- if (fast) "^(0|[1-9][0-9]{0,19})$" else "^-[1-9][0-9]{0,9}$"
  if (!grepl(pattern, seed)) refuse()
  digits <- sub("^-", "", seed)
  most <- if (fast) "18446744073709551615" else "2147483647"
  if (nchar(digits) == nchar(most) && digits > most) refuse()
  seed
}

# A seed from R's random number stream, so that set.seed() makes the run repeatable: for
# the fast method 53 bits from two draws of 21 and 32 bits, for the classic method a
# negative state word.
draw_seed <- function(method) {
  if (method == "classic") return(sprintf("%.0f", -(floor(stats::runif(1) * (2^31 - 1)) + 1)))
  word <- function(bits) floor(stats::runif(1) * 2^bits)
  sprintf("%.0f", word(21) * 2^32 + word(32))
}
