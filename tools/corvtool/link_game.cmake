# save dump / save paths / ai / deal / selfplay work on the board, the path graph, the game map
# and the self-play harness
target_link_libraries(corvtool PRIVATE corv_selfplay corv_game)
