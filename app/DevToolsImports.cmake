# Writes the dynamic list of the symbols the developer tools' module takes
# from the executable: every dynamic symbol of the module, defined or not
# (what it defines too, such as inline functions and their static locals,
# must bind to the executable's one copy). The executable exports those of
# them it defines, and nothing else.
#   cmake -DNM=<nm> -DMODULE=<zemti-devtools.so> -DOUT=<list> -P DevToolsImports.cmake
execute_process(COMMAND ${NM} -D ${MODULE} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} -D ${MODULE} failed")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(list "{\n")
foreach(line ${lines})
  string(REGEX REPLACE ".* " "" name "${line}")
  string(REGEX REPLACE "@.*" "" name "${name}")
  if(name MATCHES "^[A-Za-z0-9_.$]+$")
    string(APPEND list "  ${name};\n")
  endif()
endforeach()
string(APPEND list "};\n")
file(WRITE ${OUT} "${list}")
