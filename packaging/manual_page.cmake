# Makes a manual page from its text in this folder and the parts
# skyhurlers-manual prints from the program's tables: @OPTIONS@ and @KEYS@
# stand for them, @PROJECT_VERSION@ for the version.
#   cmake -DTOOL=... -DPROGRAM=... -DTEMPLATE=... -DOUTPUT=... -DVERSION=... -P manual_page.cmake
file(READ ${TEMPLATE} page)
foreach(part options keys)
  string(TOUPPER ${part} mark)
  if(page MATCHES "@${mark}@")
    execute_process(COMMAND ${TOOL} ${PROGRAM} ${part} OUTPUT_VARIABLE text
                    COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "\n$" "" text "${text}")
    string(REPLACE "@${mark}@" "${text}" page "${page}")
  endif()
endforeach()
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
