# Follows README's host steps: installs the build into a prefix of the user's own, builds a copy
# of the host of host/ in a build/ folder inside it against that prefix alone, and runs it inside
# its own HOME, with the network probes and the account service kept on this machine. Checks that
# the member files land in the host's bundle, not beside the build folder nor in the installation.
# Run by ctest: cmake -DBUILD_DIR=... -DWORK_DIR=... -DHOST_SOURCE=... -P <this file>.
cmake_minimum_required(VERSION 3.16)

foreach(required BUILD_DIR WORK_DIR HOST_SOURCE CXX_COMPILER)
    if(NOT ${required})
        message(FATAL_ERROR "${required} is not set")
    endif()
endforeach()

function(kx_step what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
                    ERROR_VARIABLE out TIMEOUT 120)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status}):\n${out}")
    endif()
    message(STATUS "${what}: done")
    set(step_output "${out}" PARENT_SCOPE)
endfunction()

set(home ${WORK_DIR}/home)
set(prefix ${home}/.local/kxmember)
set(host_source ${WORK_DIR}/my-host)
set(host_build ${host_source}/build)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${home})
file(COPY ${HOST_SOURCE}/ DESTINATION ${host_source})

kx_step("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
# The build's own warning and sanitizer options: a sanitized library needs a sanitized host.
kx_step("configure the host" ${CMAKE_COMMAND} -S ${host_source} -B ${host_build}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    "-DCMAKE_CXX_FLAGS=${HOST_CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${HOST_LINK_FLAGS}")
kx_step("build the host" ${CMAKE_COMMAND} --build ${host_build})

set(member ${host_build}/KXInstallHost.app/Contents/Resources/Member)
set(conf ${member}/conf)
file(WRITE ${conf}/network.ini
     "[Reachability]\nFirstHost=localhost\nSecondHost=localhost\n"
     "[Geolocation]\nHost=127.0.0.1:9\nTimeoutMs=2000\n")
# Whatever the server type, the account service's requests go to a closed local port.
set(url_config "")
foreach(group UrlTest UrlPre UrlFormal)
    string(APPEND url_config "[${group}]\nAccountInterface=https://127.0.0.1:9\n")
endforeach()
file(WRITE ${conf}/url_config.ini "${url_config}")

kx_step("run the host" ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen HOME=${home}
    XDG_CONFIG_HOME=${home}/.config XDG_DATA_HOME=${home}/.local/share
    XDG_CACHE_HOME=${home}/.cache XDG_STATE_HOME=${home}/.local/state
    ${host_build}/KXInstallHost.app/Contents/MacOS/kx-install-host)

string(REGEX MATCH "(^|\n)data ([^\n]*)" data_line "${step_output}")
get_filename_component(data "${CMAKE_MATCH_2}" REALPATH)
get_filename_component(bundle_data "${member}/data" REALPATH)
if(NOT data STREQUAL bundle_data OR NOT IS_DIRECTORY ${bundle_data})
    message(FATAL_ERROR "the member files are not in the bundle's ${member}/data: \"${data}\"")
endif()
foreach(stray ${host_source}/Resources ${prefix}/share/kxmember/Resources/Member/data)
    if(EXISTS ${stray})
        message(FATAL_ERROR "the host wrote member files to ${stray}")
    endif()
endforeach()
