# Ctrl-C as the terminal sends it: SIGINT to this R process, from a shell in the
# background, a second after the run starts.
interrupted_after <- function(expr) {
  system(sprintf("(sleep 1; kill -INT %d) >/dev/null 2>&1", Sys.getpid()), wait = FALSE)
  start <- proc.time()[["elapsed"]]
  outcome <- tryCatch({
    expr
    "finished"
  }, interrupt = function(e) "interrupted")
  list(outcome = outcome, seconds = proc.time()[["elapsed"]] - start)
}

test_that("Ctrl-C stops a long run between blocks of placements and leaves the engine usable", {
  skip_on_os("windows")
  set.seed(3)
  # fast: thousands of species in a few sites, milliseconds an iteration; classic: a
  # smaller table, since it is interrupted only every 64 of its slower iterations.
  tables <- list(fast = matrix(rpois(4 * 5000, 25), nrow = 4), classic = matrix(rpois(4 * 60, 8), nrow = 4))
  for (method in names(tables)) {
    comm <- tables[[method]]
    start <- proc.time()[["elapsed"]]
    null_richness(comm, iterations = 256, method = method, threads = 2)
    per_iteration <- (proc.time()[["elapsed"]] - start) / 256
    # A run of about two minutes, if nothing stopped it.
    iterations <- ceiling(120 / per_iteration)
    run <- interrupted_after(null_richness(comm, iterations = iterations, method = method, threads = 2))
    expect_identical(run$outcome, "interrupted", label = method)
    expect_lt(run$seconds, 30)
    expect_identical(dim(null_richness(comm, iterations = 10, method = method)), c(10L, 4L))
  }
})
