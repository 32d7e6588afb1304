# render draws a saved game through the presentation the game screen builds (the drawn sprite
# library, engine and effects)
target_link_libraries(corvtool PRIVATE corv_flow)
