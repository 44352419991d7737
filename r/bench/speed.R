# Speed of the R package, side by side in one run.
#
# BCI: null_richness() against vegan's r2dtable null models on vegan's BCI table, 10000
# iterations each on one thread: the richness of every site under the same null model
# (fixed site and species totals), the three interleaved round by round. Wall time is
# what a user waits for; CPU time adds up the threads.
#
# GlobalPatterns (with "globalpatterns" as second argument; phyloseq installed and
# RICHNULL_BATCH naming richnull-batch): richness_summary() with its exact columns
# against the sum of its parts done apart, 1000 placements by null_richness() and
# richnull-batch's exact pass on the same table (--exact-only).
#
# Usage: Rscript r/bench/speed.R [ROUNDS [globalpatterns]]   (default 3 rounds, BCI only)
suppressPackageStartupMessages({
  library(richnull)
  library(vegan)
})
data(BCI, package = "vegan")
arguments <- commandArgs(TRUE)
rounds <- if (length(arguments)) as.integer(arguments[1]) else 3L
iterations <- 10000

contenders <- list(
  richnull = function() null_richness(BCI, iterations = iterations, threads = 1),
  oecosimu = function() oecosimu(BCI, specnumber, "r2dtable", nsimul = iterations),
  simulate = function() {
    tables <- simulate(nullmodel(BCI, "r2dtable"), iterations)
    apply(tables, 3, function(x) rowSums(x > 0))
  }
)

timed <- function(f) {
  invisible(gc())
  time <- system.time(f())
  c(wall = time[["elapsed"]], cpu = time[["user.self"]] + time[["sys.self"]] + time[["user.child"]] +
      time[["sys.child"]])
}

wall <- cpu <- matrix(NA_real_, rounds, length(contenders), dimnames = list(NULL, names(contenders)))
for (round in seq_len(rounds)) {
  for (name in names(contenders)) {
    time <- timed(contenders[[name]])
    wall[round, name] <- time[["wall"]]
    cpu[round, name] <- time[["cpu"]]
  }
}

cat(sprintf("BCI: %d sites, %d species, %d individuals; %d iterations; %d rounds; null_richness on 1 thread\n",
            nrow(BCI), ncol(BCI), sum(BCI), iterations, rounds))
cat(sprintf("%-10s %16s %16s %16s\n", "", "wall median (s)", "wall fastest (s)", "CPU median (s)"))
for (name in names(contenders)) {
  cat(sprintf("%-10s %16.3f %16.3f %16.3f\n", name, median(wall[, name]), min(wall[, name]), median(cpu[, name])))
}
# The fastest of vegan's two, each time.
ratio <- function(times, pick) min(apply(times[, -1, drop = FALSE], 2, pick)) / pick(times[, "richnull"])
cat(sprintf(paste("richnull against the fastest of vegan's: %.1f times faster in wall time (medians),",
                  "%.1f (fastest runs), %.1f in CPU time (medians)\n"),
            ratio(wall, median), ratio(wall, min), ratio(cpu, median)))

if (length(arguments) >= 2 && arguments[2] == "globalpatterns") {
  data(GlobalPatterns, package = "phyloseq")
  batch <- Sys.getenv("RICHNULL_BATCH", "richnull-batch")
  counts <- methods::as(phyloseq::otu_table(GlobalPatterns), "matrix")
  table_file <- tempfile(fileext = ".csv")
  groups_file <- tempfile(fileext = ".csv")
  utils::write.csv(t(counts), table_file, quote = FALSE)
  utils::write.csv(data.frame(sample = colnames(counts),
                              group = as.character(phyloseq::get_variable(GlobalPatterns, "SampleType"))),
                   groups_file, quote = FALSE, row.names = FALSE)
  parts <- list(
    placements = function() null_richness(GlobalPatterns, "SampleType", iterations = 1000, seed = 1, threads = 2),
    exact_pass = function() {
      status <- system2(batch, c("-q", "-j", "2", "--format", "sites-rows", "--groups", groups_file, "--exact-only",
                                 "--summary", "/dev/null", table_file))
      if (status != 0) stop("richnull-batch failed")
    },
    summary = function() richness_summary(GlobalPatterns, "SampleType", iterations = 1000, seed = 1, threads = 2)
  )
  times <- vapply(parts, function(f) timed(f)[["wall"]], numeric(1))
  cat(sprintf("GlobalPatterns: %d samples, %d taxa, %.0f reads; 1000 iterations on 2 threads\n",
              ncol(counts), nrow(counts), sum(counts)))
  cat(sprintf("  null_richness %.1f s + richnull-batch --exact-only %.1f s = %.1f s; richness_summary %.1f s (%.2f of the parts)\n",
              times[["placements"]], times[["exact_pass"]], times[["placements"]] + times[["exact_pass"]],
              times[["summary"]], times[["summary"]] / (times[["placements"]] + times[["exact_pass"]])))
  unlink(c(table_file, groups_file))
}
