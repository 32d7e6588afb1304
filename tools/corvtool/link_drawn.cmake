# sprite list / sheet / board read the sprite files through the drawn sprite library
target_link_libraries(corvtool PRIVATE corv_drawn)
