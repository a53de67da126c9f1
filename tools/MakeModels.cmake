# Runs make_model on every source of SOURCES into the data folder DATA.
file(GLOB sources ${SOURCES}/*.model)
foreach(source ${sources})
  execute_process(COMMAND ${MAKE_MODEL} ${source} ${DATA} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "make_model failed on ${source}")
  endif()
endforeach()
