library(testthat)
library(richnull)

test_check("richnull")
