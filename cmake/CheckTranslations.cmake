# cmake -DFILES="a.ts;b.ts" -P CheckTranslations.cmake
# Fails when a translation file holds an entry that is not translated yet, or one whose source
# text is gone from the code.
foreach(file IN LISTS FILES)
    file(READ "${file}" text)
    string(REGEX MATCHALL "<source>[^<]*</source>[ \n\r\t]*<translation type=\"(unfinished|vanished|obsolete)\"" open "${text}")
    list(LENGTH open count)
    if(count GREATER 0)
        list(GET open 0 first)
        message(SEND_ERROR "${file}: ${count} entries not translated, such as ${first}")
    else()
        # Plural forms hold their source apart from the translation.
        string(FIND "${text}" "<translation type=\"unfinished\">" numerus)
        if(NOT numerus EQUAL -1)
            message(SEND_ERROR "${file}: an entry is not translated")
        endif()
    endif()
endforeach()
