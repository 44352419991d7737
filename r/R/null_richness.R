null_richness <- function(comm, groups = NULL, iterations = 10000, seed = NULL,
                          method = c("fast", "classic"), threads = NULL) {
  call <- sys.call()
  method <- match.arg(method)
  table <- community_of(comm, groups, call)
  grouping <- site_groups(table$groups, table$sites, call)
  iterations <- as.integer(whole_number(iterations, "iterations", 1, .Machine$integer.max, call))
  seed <- if (is.null(seed)) draw_seed(method) else seed_text(seed, method, call)
  threads <- thread_count(threads, call)
  margins <- table_margins(table$counts, grouping$index, grouping$labels)
  cells <- table_cells(table$counts)

  bar <- if (interactive()) progress_bar(iterations) else NULL
  if (!is.null(bar)) on.exit(bar$close())
  group_of <- ifelse(is.na(grouping$index), -1L, grouping$index - 1L)
  null <- engine_call(place_richness(length(table$sites), length(table$species), cells$sites, cells$species,
                                     cells$counts, group_of, length(grouping$labels), iterations, seed,
                                     method == "classic", threads, if (is.null(bar)) NULL else bar$update), call)

  # The engine's columns are the sites, then the groups in its order: those in the order
  # they are shown, copying the matrix only when that order is another.
  sites <- length(table$sites)
  shown <- grouping$shown
  if (!identical(shown, seq_along(shown))) null <- null[, c(seq_len(sites), sites + shown), drop = FALSE]
  dimnames(null) <- list(NULL, c(table$sites, grouping$labels[shown]))
  structure(null, class = "richnull_null", seed = seed, method = method,
            kind = rep(c("sample", "group"), c(sites, length(shown))),
            sizes = c(margins$site_sizes, margins$group_sizes[shown]),
            observed = c(margins$site_richness, margins$group_richness[shown]),
            abund = margins$abund)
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
