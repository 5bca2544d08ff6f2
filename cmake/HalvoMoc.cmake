# moc on the project's own headers only.
#
# moc follows every #include it can find on the target's include path. Nearly all it finds is Qt
# (QtWidgets alone is thousands of lines), read again for each of the two hundred classes the
# module declares: about a second per header, some 370 s of CPU per tree, against under 0.05 s
# when moc reads the header and our own headers alone. Qt's own macros (Q_OBJECT, Q_PROPERTY,
# signals, ...) are moc's keywords, so the generated code is the same. All that Qt's headers add
# is the odd Q_MOC_INCLUDE (QTextEdit names QTextCursor, QNetworkReply QSslError): an #include of
# a type their own signals use, which only their own meta-objects, inside Qt, need.
#
#   HALVO_MOC_OWN_INCLUDES=ON (default on Unix hosts)
#     halvo_moc_own_includes() (called once, after every target is defined) gives each AUTOMOC
#     target a moc that drops the include paths outside the source and build trees.
option(HALVO_MOC_OWN_INCLUDES "moc reads only the project's own headers, not Qt's" ${CMAKE_HOST_UNIX})

function(halvo_moc_targets_in dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    halvo_moc_targets_in("${sub}" sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(halvo_moc_own_includes)
  if(NOT HALVO_MOC_OWN_INCLUDES OR NOT TARGET Qt6::moc)
    return()
  endif()
  get_target_property(moc Qt6::moc IMPORTED_LOCATION)
  if(NOT moc)
    get_target_property(moc Qt6::moc LOCATION)
  endif()
  set(HALVO_REAL_MOC "${moc}")
  set(wrapper "${CMAKE_BINARY_DIR}/halvo_moc")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/halvo_moc.sh.in" "${wrapper}" @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  halvo_moc_targets_in("${PROJECT_SOURCE_DIR}" targets)
  foreach(target ${targets})
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${wrapper}")
    endif()
  endforeach()
endfunction()
