# The list of the sounds the page may keep between visits, for the site's sounds.json: each
# file's name, as the game's sound table names it, and the SHA-256 of its bytes as the build's
# generator drew them:
#
#   {"vorlaneFire.wav": "5f3c...", ...}
#
# The page's worker takes no file from its store that is not on the list with those bytes.
#
#   cmake -DFOLDER=snd -DFILES=a.wav,b.wav -DOUTPUT=site/sounds.json -P sound-list.cmake
string(REPLACE "," ";" files "${FILES}")
set(entries)
foreach(name IN LISTS files)
  file(SHA256 ${FOLDER}/${name} hash)
  list(APPEND entries "\"${name}\": \"${hash}\"")
endforeach()
list(JOIN entries ",\n  " body)
file(WRITE ${OUTPUT}.new "{\n  ${body}\n}\n")
file(RENAME ${OUTPUT}.new ${OUTPUT})
