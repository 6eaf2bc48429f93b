# Our own code gets the warning set; third-party headers come in as system includes.
function(orvik_target_defaults target)
  target_compile_options(${target} PRIVATE ${ORVIK_WARNINGS})
endfunction()

# Executables link the libraries whole so that self-registering components are kept.
function(orvik_link_all target)
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,orvik_app>")
endfunction()
