# systemd-analyze verify on one instance of the logger's template unit; any complaint fails.
#   cmake -DUNIT=<generated template> -DINSTANCE=com1 -DMAN_PAGE=<lodrix-log.1> -DWORK=<dir> -P verify_unit.cmake
# The unit's Documentation= is checked with `man` against the page in the source tree, when man
# is installed.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/man/man1)
get_filename_component(name ${UNIT} NAME)
file(COPY ${UNIT} DESTINATION ${WORK})
file(COPY ${MAN_PAGE} DESTINATION ${WORK}/man/man1)
string(REPLACE "@.service" "@${INSTANCE}.service" instance ${name})
find_program(MAN man)
if(MAN)
    set(ENV{MANPATH} ${WORK}/man)
    set(man_option)
else()
    set(man_option --man=no)
endif()
execute_process(COMMAND systemd-analyze verify ${man_option} ${WORK}/${instance}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "systemd-analyze verify ${instance}: exit ${rc}\n${out}${err}")
endif()
message(STATUS "systemd-analyze verify ${instance}: clean")
