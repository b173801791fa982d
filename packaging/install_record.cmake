# The record of an install, which make uninstall (uninstall.cmake) reads:
# the prefix it went to, every file it put there with its SHA-256 (a link
# with its target), and the folders it made. Run inside the install:
# zelvo_record_start() before the first file, zelvo_record_end() after the
# last. The record goes to $ENV{ZELVO_INSTALL_RECORD} when that is set, or
# else, for a whole install (make install), beside CMake's manifest in the
# build folder; a component install without it (CPack's staging) keeps
# none. Installing again to the same prefix with the same record adds to
# it: a folder the first install made stays the install's.
#
#   zelvo-install-record 1
#   root<TAB>/usr/local            DESTDIR and prefix, as the files lie
#   real<TAB>/usr/local            the root's real path at the install
#   staged<TAB>no                  DESTDIR given: no caches are updated
#   folder<TAB>/usr/local/share/nemo
#   file<TAB>SHA-256<TAB>/usr/local/bin/zelvo-encoder
#   link<TAB>TARGET<TAB>PATH
cmake_policy(VERSION 3.25)

# Every folder the build's install rules name, from its install scripts.
function(zelvo_install_destinations build prefix result)
  set(scripts "${build}/cmake_install.cmake")
  set(found "")
  while(scripts)
    list(POP_FRONT scripts script)
    file(READ "${script}" text)
    string(REGEX MATCHALL "include\\(\"[^\"]*cmake_install\\.cmake\"\\)" includes "${text}")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^include\\(\"(.*)\"\\)$" "\\1" included "${include}")
      list(APPEND scripts "${included}")
    endforeach()
    string(REGEX MATCHALL "file\\(INSTALL DESTINATION \"[^\"]*\"" destinations "${text}")
    foreach(destination IN LISTS destinations)
      string(REGEX REPLACE "^file\\(INSTALL DESTINATION \"(.*)\"$" "\\1" destination "${destination}")
      string(REPLACE "\${CMAKE_INSTALL_PREFIX}" "${prefix}" destination "${destination}")
      if(NOT destination MATCHES "\\$")
        list(APPEND found "${destination}")
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES found)
  set(${result} "${found}" PARENT_SCOPE)
endfunction()

# Whether PATH is ROOT or lies under it (both normal, absolute paths).
function(zelvo_path_is_under root path result)
  if(root STREQUAL "/")
    string(FIND "${path}" "/" at)
  elseif(path STREQUAL root)
    set(at 0)
  else()
    string(FIND "${path}" "${root}/" at)
  endif()
  if(at EQUAL 0)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# ROOT and every folder between it and PATH (PATH itself included), from
# the top down; none when PATH does not lie under ROOT.
function(zelvo_folders_down_to root path result)
  set(folders "")
  zelvo_path_is_under("${root}" "${path}" under)
  while(under)
    list(PREPEND folders "${path}")
    if(path STREQUAL root)
      break()
    endif()
    get_filename_component(path "${path}" DIRECTORY)
    zelvo_path_is_under("${root}" "${path}" under)
  endwhile()
  set(${result} "${folders}" PARENT_SCOPE)
endfunction()

macro(zelvo_record_start build)
  if(NOT DEFINED zelvo_record_root)
    set(zelvo_record_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    cmake_path(NORMAL_PATH zelvo_record_root)
    string(REGEX REPLACE "(.)/$" "\\1" zelvo_record_root "${zelvo_record_root}")
    zelvo_install_destinations("${build}" "${CMAKE_INSTALL_PREFIX}" zelvo_destinations)
    set(zelvo_record_absent "")
    foreach(destination IN LISTS zelvo_destinations)
      set(destination "$ENV{DESTDIR}${destination}")
      cmake_path(NORMAL_PATH destination)
      zelvo_folders_down_to("${zelvo_record_root}" "${destination}" zelvo_chain)
      foreach(folder IN LISTS zelvo_chain)
        if(NOT EXISTS "${folder}" AND NOT IS_SYMLINK "${folder}")
          list(APPEND zelvo_record_absent "${folder}")
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES zelvo_record_absent)
  endif()
endmacro()

function(zelvo_record_end build)
  if(NOT DEFINED zelvo_record_root)
    return()
  elseif(DEFINED ENV{ZELVO_INSTALL_RECORD})
    set(record "$ENV{ZELVO_INSTALL_RECORD}")
  elseif(NOT CMAKE_INSTALL_COMPONENT)
    set(record "${build}/install_record.txt")
  else()
    return()
  endif()
  set(root "${zelvo_record_root}")
  file(REAL_PATH "${root}" real)
  if("$ENV{DESTDIR}" STREQUAL "")
    set(staged no)
  else()
    set(staged yes)
  endif()

  # What an earlier install to the same root with this record put there
  # and this one does not put again stays recorded.
  set(folders "")
  set(entries "")
  set(paths "")
  if(EXISTS "${record}")
    file(STRINGS "${record}" earlier)
    if("root\t${root}" IN_LIST earlier)
      foreach(line IN LISTS earlier)
        if(line MATCHES "^folder\t(.*)$")
          list(APPEND folders "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^(file|link)\t[^\t]*\t(.*)$")
          list(APPEND entries "${line}")
          list(APPEND paths "${CMAKE_MATCH_2}")
        endif()
      endforeach()
    endif()
  endif()

  # CMake lists the files as installed without DESTDIR: they lie under it.
  foreach(path IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    set(path "$ENV{DESTDIR}${path}")
    list(FIND paths "${path}" at)
    if(NOT at EQUAL -1)
      list(REMOVE_AT paths ${at})
      list(REMOVE_AT entries ${at})
    endif()
    if(IS_SYMLINK "${path}")
      file(READ_SYMLINK "${path}" target)
      list(APPEND entries "link\t${target}\t${path}")
      list(APPEND paths "${path}")
    elseif(NOT IS_DIRECTORY "${path}" AND EXISTS "${path}")
      file(SHA256 "${path}" sum)
      list(APPEND entries "file\t${sum}\t${path}")
      list(APPEND paths "${path}")
    endif()
  endforeach()
  foreach(folder IN LISTS zelvo_record_absent)
    if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
      list(APPEND folders "${folder}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)

  set(text "zelvo-install-record 1\nroot\t${root}\nreal\t${real}\nstaged\t${staged}\n")
  foreach(folder IN LISTS folders)
    string(APPEND text "folder\t${folder}\n")
  endforeach()
  foreach(entry IN LISTS entries)
    string(APPEND text "${entry}\n")
  endforeach()
  # Written whole under another name first: an install that fails midway
  # leaves the earlier record as it was.
  file(WRITE "${record}.new" "${text}")
  file(RENAME "${record}.new" "${record}")
endfunction()
