# save dump / save paths read saved games through the board and the path graph
target_link_libraries(corvtool PRIVATE corv_ai corv_rules)
