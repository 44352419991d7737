null_richness <- function(comm, groups = NULL, iterations = 10000, seed = NULL,
                          method = c("fast", "classic"), threads = NULL) {
  call <- sys.call()
  method <- match.arg(method)
  table <- community_table(comm, call)
  grouping <- site_groups(groups, table$sites, call)
  iterations <- as.integer(whole_number(iterations, "iterations", 1, .Machine$integer.max, call))
  seed <- if (is.null(seed)) draw_seed(method) else check_seed(seed, method, call)
  threads <- thread_count(threads, call)

  bar <- if (interactive()) progress_bar(iterations) else NULL
  if (!is.null(bar)) on.exit(bar$close())
  null <- engine_call(place_richness(table$counts[grouping$order, , drop = FALSE], table$species,
                                     grouping$sizes, iterations, seed, method == "classic", threads,
                                     if (is.null(bar)) NULL else bar$update), call)

  # The engine's columns are its sites, then the groups: back to the user's site order.
  sites <- length(table$sites)
  null <- null[, c(match(seq_len(sites), grouping$order), sites + seq_along(grouping$labels)), drop = FALSE]
  dimnames(null) <- list(NULL, c(table$sites, grouping$labels))
  attr(null, "seed") <- seed
  attr(null, "method") <- method
  null
}

# A seed from R's random number stream, so that set.seed() makes the run repeatable: for
# the fast method 53 bits from two draws of 21 and 32 bits, for the classic method a
# negative state word.
draw_seed <- function(method) {
  if (method == "classic") return(-(floor(stats::runif(1) * (2^31 - 1)) + 1))
  word <- function(bits) floor(stats::runif(1) * 2^bits)
  word(21) * 2^32 + word(32)
}

# The classic seeds are richnull-batch's: 0, positive words and -2^31 would all start the
# generator as -1 does.
check_seed <- function(seed, method, call) {
  if (method == "classic") whole_number(seed, "seed", -(2^31 - 1), -1, call)
  else whole_number(seed, "seed", 0, 2^53, call)
}

# Errors of the engine, in the name of the user's call.
engine_call <- function(expr, call) {
  tryCatch(expr, "C++Error" = function(e) stop_input(conditionMessage(e), call))
}

# A text progress bar, made on the first report: the engine reports only on runs that
# last.
progress_bar <- function(iterations) {
  bar <- NULL
  list(update = function(done) {
         if (is.null(bar)) bar <<- utils::txtProgressBar(max = iterations, style = 3)
         utils::setTxtProgressBar(bar, done)
       },
       close = function() if (!is.null(bar)) close(bar))
}
