# print, summary and plot of the null matrix and of its summary.

print.richnull_null <- function(x, rows = 6, ...) {
  kind <- attr(x, "kind")
  cat(sprintf("richnull null distribution: %d iterations (rows) x %d columns: %d samples, %d groups\n",
              nrow(x), ncol(x), sum(kind == "sample"), sum(kind == "group")))
  cat(sprintf("method %s, seed %s\n", attr(x, "method"), attr(x, "seed")))
  shown <- seq_len(min(rows, nrow(x)))
  columns <- seq_len(min(ncol(x), 12))
  first <- unclass(x)[shown, columns, drop = FALSE]
  attributes(first) <- list(dim = dim(first), dimnames = list(NULL, colnames(x)[columns]))
  print(first)
  more <- c(if (nrow(x) > length(shown)) sprintf("%d more rows", nrow(x) - length(shown)),
            if (ncol(x) > length(columns)) sprintf("%d more columns", ncol(x) - length(columns)))
  if (length(more)) cat("...", paste(more, collapse = " and "), "\n")
  invisible(x)
}

print.richnull_summary <- function(x, ...) {
  cat(sprintf("richnull summary: %d samples, %d groups; %d iterations, method %s, seed %s\n",
              sum(x$kind == "sample"), sum(x$kind == "group"), attr(x, "iterations"), attr(x, "method"),
              attr(x, "seed")))
  print(as.data.frame(unclass(x), stringsAsFactors = FALSE), ...)
  invisible(x)
}

plot.richnull_null <- function(x, ...) plot(summary(x, exact = FALSE), ...)

# The two panels of richnull-batch's --plot: richness against size (every column's
# 2.5-97.5 % range of its iterations with its median, the exact expectation as a curve,
# the observed richness as points), and the forest of samples and groups sorted by size.
plot.richnull_summary <- function(x, ...) {
  old <- graphics::par(mfrow = c(2, 1), mar = c(4, 8, 2, 1))
  on.exit(graphics::par(old))
  colours <- c(sample = "#1f77b4", group = "#d95f02")
  colour <- colours[x$kind]
  richness <- range(0, x$q975, x$observed, na.rm = TRUE)
  forest <- range(x$q025, x$q975, x$observed, x$expected, na.rm = TRUE)

  curve <- unique(round(seq(0, max(x$size), length.out = 200)))
  moments <- exact_moments(attr(x, "abund"), as.double(curve), 1L)
  graphics::plot(range(curve), richness, type = "n", xlab = "individuals (size)", ylab = "richness",
                 main = "Null richness against size", ...)
  graphics::lines(curve, moments$expected, col = "grey40")
  graphics::segments(x$size, x$q025, x$size, x$q975, col = colour, lwd = 2)
  graphics::points(x$size, x$median, pch = "-", col = colour, cex = 1.5)
  graphics::points(x$size, x$observed, pch = 19, cex = 0.6)
  graphics::legend("topleft", c("samples: 2.5-97.5 % and median", "groups", "exact expectation", "observed"),
                   col = c(colours, "grey40", "black"), lty = c(1, 1, 1, NA), pch = c(NA, NA, NA, 19),
                   bty = "n", cex = 0.7)

  by_size <- order(x$size)
  row <- seq_along(by_size)
  sorted <- x[by_size, , drop = FALSE]
  outside <- sorted$observed < sorted$q025 | sorted$observed > sorted$q975
  graphics::plot(forest, c(0.5, length(row) + 0.5), type = "n", yaxt = "n", xlab = "richness", ylab = "",
                 main = "Samples and groups by size")
  graphics::axis(2, at = row, labels = sorted$name, las = 1, cex.axis = if (length(row) > 30) 0.5 else 0.7)
  graphics::segments(sorted$q025, row, sorted$q975, row, col = colour[by_size], lwd = 2)
  graphics::points(sorted$median, row, pch = "|", col = colour[by_size])
  graphics::points(sorted$expected, row, pch = 5, cex = 0.7, col = "grey40")
  graphics::points(sorted$observed, row, pch = 19, cex = 0.6, col = ifelse(outside %in% TRUE, "red", "black"))
  invisible(x)
}
