# The playground's headless run, in a temporary folder of its own: it ends
# well, writes the pictures of the script's moments, and leaves nothing in the
# temporary folder (its data folder goes when it ends).
#   cmake -DPROGRAM=... -DWORK=... -DSCRIPT=... -P headless_run.cmake
set(tmp ${WORK}/tmp)
file(REMOVE_RECURSE ${tmp})
file(MAKE_DIRECTORY ${tmp})
set(shots stage_playground_start.png stage_playground_pulled_back.png stage_playground_end.png)
foreach(shot IN LISTS shots)
  file(REMOVE ${WORK}/${shot})
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${tmp} ${PROGRAM} --headless --size 1280x800 --cast pip,bolt,nell
          --input ${SCRIPT} --shot 0 stage_playground_start.png --shot 5.4 stage_playground_pulled_back.png
          --screenshot stage_playground_end.png
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the playground ended with ${rc}")
endif()
foreach(shot IN LISTS shots)
  if(NOT EXISTS ${WORK}/${shot})
    message(FATAL_ERROR "the playground wrote no ${shot}")
  endif()
endforeach()
file(GLOB left ${tmp}/*)
if(left)
  message(FATAL_ERROR "the playground left behind: ${left}")
endif()
