set(LV_WARNING_FLAGS -Wall -Wextra)
if(LV_WERROR)
  list(APPEND LV_WARNING_FLAGS -Werror)
endif()
