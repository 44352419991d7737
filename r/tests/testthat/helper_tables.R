# Six sites with their groups out of order: "east" holds only s5, s4 holds no individual
# and is in no group. The groups in the order of their first appearance: north (s1 s3),
# south (s2 s6), east (s5); the engine takes s1 s3 | s2 s6 | s5 | s4.
small_comm <- matrix(c(4, 0, 2, 1, 0, 3, 0,
                       0, 5, 1, 0, 2, 0, 1,
                       1, 1, 0, 6, 0, 2, 0,
                       0, 0, 0, 0, 0, 0, 0,
                       2, 0, 3, 0, 4, 0, 1,
                       0, 2, 0, 1, 1, 0, 5),
                     nrow = 6, byrow = TRUE,
                     dimnames = list(paste0("s", 1:6), LETTERS[1:7]))
small_groups <- c("north", "south", "north", NA, "east", "south")
small_engine_order <- c(1, 3, 2, 6, 5, 4)

# The condition an expression signals, for checking message and call.
error_of <- function(expr) tryCatch({
  expr
  NULL
}, error = function(e) e)
