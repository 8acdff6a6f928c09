# Runs the program headless against damaged and hostile inputs and checks
# each exit code and message, as a script that starts it would see them.
#   cmake -DPROGRAM=... -DWORK=folder -P headless_failures.cmake
find_program(SQLITE3 sqlite3 REQUIRED)
find_program(FLOCK flock REQUIRED)
set(env ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY)

# run(NAME name CODE exit-code EXPECT text [PREFIX command...] ARGS args...)
function(run)
  cmake_parse_arguments(R "" "NAME;CODE;EXPECT" "PREFIX;ARGS" ${ARGN})
  execute_process(COMMAND ${R_PREFIX} ${env} ${PROGRAM} --headless --frames 600 ${R_ARGS}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc EQUAL R_CODE)
    message(FATAL_ERROR "${R_NAME}: ended with ${rc}, not ${R_CODE}\n${out}\n${err}")
  endif()
  string(FIND "${err}" "${R_EXPECT}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${R_NAME}: the messages lack '${R_EXPECT}':\n${err}")
  endif()
  string(LENGTH "${err}" length)
  if(length GREATER 100000)
    message(FATAL_ERROR "${R_NAME}: ${length} characters of messages")
  endif()
  message(STATUS "${R_NAME}: exit ${rc}")
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/cache ${WORK}/folder)
set(folders --cache-dir ${WORK}/cache)

# Start-up fails: the run ends at once, not with 0.
file(MAKE_DIRECTORY ${WORK}/garbage)
string(REPEAT "Z" 4096 garbage)
file(WRITE ${WORK}/garbage/database.db "${garbage}")
run(NAME "garbage database" CODE 1 EXPECT "file is not a database" ARGS ${folders} --data-dir ${WORK}/garbage)

# A FIFO in place of the database is refused at once, not waited on.
file(MAKE_DIRECTORY ${WORK}/fifo)
execute_process(COMMAND mkfifo ${WORK}/fifo/database.db COMMAND_ERROR_IS_FATAL ANY)
run(NAME "database is a FIFO" CODE 1 EXPECT "database.db': it is a FIFO, not a regular file"
  ARGS ${folders} --data-dir ${WORK}/fifo)

# A database of a newer version is refused and left as it was.
file(MAKE_DIRECTORY ${WORK}/newer)
execute_process(COMMAND ${SQLITE3} ${WORK}/newer/database.db "create table Future (Id integer); pragma user_version = 99;"
  COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 ${WORK}/newer/database.db before)
run(NAME "newer database" CODE 1 EXPECT "comes from a newer version of Skitmaster" ARGS ${folders} --data-dir ${WORK}/newer)
file(SHA256 ${WORK}/newer/database.db after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "newer database: the file was changed")
endif()

# Another run holds the data folder.
file(MAKE_DIRECTORY ${WORK}/busy)
run(NAME "second launch" CODE 3 EXPECT "Skitmaster is already running with the data folder"
  PREFIX ${FLOCK} -o ${WORK}/busy/skitmaster.lock ARGS ${folders} --data-dir ${WORK}/busy)

# A lock file that links elsewhere stops the run; the file it names stays.
file(MAKE_DIRECTORY ${WORK}/linked)
file(WRITE ${WORK}/precious.txt "keep")
file(CREATE_LINK ${WORK}/precious.txt ${WORK}/linked/skitmaster.lock SYMBOLIC)
run(NAME "lock file is a link" CODE 1 EXPECT "skitmaster.lock' is a link to another file" ARGS ${folders} --data-dir ${WORK}/linked)
file(READ ${WORK}/precious.txt kept)
if(NOT kept STREQUAL "keep")
  message(FATAL_ERROR "lock file is a link: the file it names was written: ${kept}")
endif()

# Input scripts that are not bounded regular files, and a huge bad token.
string(REPEAT "x" 1000000 token)
file(WRITE ${WORK}/token.txt "0 ${token}\n")
run(NAME "input is a folder" CODE 2 EXPECT "it is a folder, not a regular file" ARGS ${folders} --data-dir ${WORK}/data --input ${WORK}/folder)
run(NAME "input is a device" CODE 2 EXPECT "'/dev/zero': it is a device, not a regular file" ARGS ${folders} --data-dir ${WORK}/data --input /dev/zero)
run(NAME "input that cannot be read" CODE 2 EXPECT "cannot read '/proc/self/mem'"
  ARGS ${folders} --data-dir ${WORK}/data --input /proc/self/mem)
file(WRITE ${WORK}/far.txt "0 down 1 640 400\n0.5 move 1 1e39 400\n")
run(NAME "input with a coordinate past a float" CODE 2 EXPECT "far.txt:2: '1e39' is too large a number"
  ARGS ${folders} --data-dir ${WORK}/data --input ${WORK}/far.txt)
run(NAME "input with a huge token" CODE 2 EXPECT "token.txt:1: unknown event 'xxxx"
  ARGS ${folders} --data-dir ${WORK}/data --input ${WORK}/token.txt)

# A camera file that is not there is refused before the run.
run(NAME "missing camera file" CODE 2 EXPECT "--camera: there is no file" ARGS ${folders} --data-dir ${WORK}/folder
  --camera ${WORK}/no-such-face.png)

# A gallery folder without an index, or whose index names a file outside it,
# is refused before the run, with the line that is wrong.
run(NAME "gallery without an index" CODE 2 EXPECT "--gallery: " ARGS ${folders} --data-dir ${WORK}/folder
  --gallery ${WORK}/folder)
file(MAKE_DIRECTORY ${WORK}/gallery)
file(WRITE ${WORK}/gallery/index.tsv "skitmaster-gallery 1\nrobo\tapplication/x-quorva-skitmaster-character-v1\t../secret.zip\t-\tRobo\n")
run(NAME "gallery item outside its folder" CODE 2 EXPECT "index.tsv:2: the file \"../secret.zip\" is not a plain file name"
  ARGS ${folders} --data-dir ${WORK}/folder --gallery ${WORK}/gallery)
