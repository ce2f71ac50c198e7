# Installs the build into a fresh prefix, builds the host of host/ against that prefix alone and
# runs it inside its own HOME, with the network probes and the account service kept on this
# machine. Run by ctest: cmake -DBUILD_DIR=... -DWORK_DIR=... -DHOST_SOURCE=... -P <this file>.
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
endfunction()

set(prefix ${WORK_DIR}/prefix)
set(host_build ${WORK_DIR}/host)
set(home ${WORK_DIR}/home)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${home})

kx_step("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
# The build's own warning and sanitizer options: a sanitized library needs a sanitized host.
kx_step("configure the host" ${CMAKE_COMMAND} -S ${HOST_SOURCE} -B ${host_build}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    "-DCMAKE_CXX_FLAGS=${HOST_CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${HOST_LINK_FLAGS}")
kx_step("build the host" ${CMAKE_COMMAND} --build ${host_build})

set(conf ${host_build}/Resources/Member/conf)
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
    ${host_build}/MacOS/kx-install-host)
