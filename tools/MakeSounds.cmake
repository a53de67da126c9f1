# Runs make_sound on every score; the score's first line "# into <folder>" says
# where under data/ its output goes.
file(GLOB scores ${SCORES}/*.score)
foreach(score ${scores})
  file(STRINGS ${score} first LIMIT_COUNT 1)
  string(REGEX REPLACE "^# into +" "" folder "${first}")
  get_filename_component(name ${score} NAME)
  string(REGEX REPLACE "\\.score$" "" output "${name}")
  file(MAKE_DIRECTORY ${DATA}/${folder})
  execute_process(COMMAND ${MAKE_SOUND} ${score} ${DATA}/${folder}/${output} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "make_sound failed on ${score}")
  endif()
endforeach()
