" Vim syntax file
" Language:    tovrin configuration (halvo.conf, *.halvo)
" Maintainer:  the tovrin developers
"
" One statement a line: a keyword, then its value up to the end of the line.
" Keywords are read in any case; values keep theirs, and the codes inside a
" writetolog text and the operands of a condition are case-sensitive. A '#'
" or ';' begins a comment only where a statement would begin.
" The keyword lists follow the service's keyword table; a test fails when
" one of its keywords is missing here.

if exists("b:current_syntax")
  finish
endif
let s:cpo_save = &cpo
set cpo&vim

syn case ignore

" A line that begins with no known keyword: its words are none of the
" language's, whatever they spell. Defined first, so that comments, labels
" and braces, which start at the same place, take precedence, and keywords
" always do.
syn match halvoOther "^\s*\zs[^ \t#;:}].*$"

syn match halvoComment "^\s*\zs[#;].*$" contains=halvoTodo
syn keyword halvoTodo contained TODO FIXME XXX

" Blocks: task NAME {, job [NAME] {, onstarthalvo {, and "}" alone on its
" line. In a job, "task NAME" without a brace names a task defined above.
syn keyword halvoBlock job onstarthalvo task nextgroup=halvoBlockName,halvoBrace skipwhite
syn match halvoBlockName contained "[^ \t{][^{]\{-}\ze\s*\%({\s*\)\=$" nextgroup=halvoBrace skipwhite
syn match halvoBrace contained "{\ze\s*$"
syn match halvoBrace "^\s*\zs}\ze\s*$"

" Labels, and the label that goto names (the name as written: goto keeps
" its case while a label line is lower-cased).
syn match halvoLabel "^\s*\zs:\S\+"

" Flow control.
syn keyword halvoFlow if nextgroup=halvoOperand skipwhite
syn keyword halvoFlow else endif exit
syn keyword halvoFlow goto nextgroup=halvoLabelName skipwhite
syn match halvoLabelName contained "\S.*$"
syn match halvoOperand contained "\C\%(errorlevel\|result\)" nextgroup=halvoOperator,halvoNumber skipwhite
syn match halvoOperator contained "==\|!=\|<>\|<=\|>=\|[=<>]" nextgroup=halvoNumber skipwhite

" Settings of the whole file, of a task and of a job.
syn keyword halvoSetting waitthreads period timelimit outputlimit nextgroup=halvoNumberValue skipwhite
syn keyword halvoSetting logend logstart resumeforrun nextgroup=halvoOnOff skipwhite
syn keyword halvoSetting starttime nextgroup=halvoDateTime skipwhite
syn keyword halvoSetting crontime nextgroup=halvoCron skipwhite
syn keyword halvoSetting catchup overlap onfailure nextgroup=halvoValue skipwhite

" Commands, by the value they take.
syn keyword halvoCommand beep downvolume hibernate reboot setvolume shutdown sleep suspend upvolume nextgroup=halvoNumberValue skipwhite
syn keyword halvoCommand ejectdevice loaddevice nextgroup=halvoDevice skipwhite
syn keyword halvoCommand appdomain apppassword appuser playsound runapp runappandwaitforclose runappandwaitforinputidle nextgroup=halvoString skipwhite
syn keyword halvoCommand writetolog nextgroup=halvoLogText skipwhite
syn keyword halvoCommand closelogfile lockworkstation openlogfile

" Values.
syn match halvoNumber contained "[-+]\=\%(0[xX]\x\+\|\d\+\)"
syn match halvoNumberValue contained "\S.*$" contains=halvoNumber
syn match halvoValue contained "\S.*$" contains=halvoOnOffWord,halvoNumber
syn match halvoOnOff contained "\S.*$" contains=halvoOnOffWord
syn match halvoOnOffWord contained "\<\%(on\|off\)\>"
syn match halvoDevice contained "\S\ze\s*$"
syn match halvoDateTime contained "\d\{4}.\d\d.\d\d.\d\d.\d\d.\d\d"
" Five fields: minute, hour, day of the month, month, day of the week, with
" the names of months and days in any case; or a shortcut in their place.
" What follows the fifth is not read.
syn match halvoCron contained "\S\+\%(\s\+\S\+\)\{,4}" contains=halvoNumber,halvoCronOperator,halvoCronName,halvoCronShortcut
syn match halvoCronOperator contained "[*,/-]"
syn match halvoCronName contained "\c\<\%(jan\|feb\|mar\|apr\|may\|jun\|jul\|aug\|sep\|oct\|nov\|dec\|sun\|mon\|tue\|wed\|thu\|fri\|sat\)\>"
syn match halvoCronShortcut contained "\c@\%(yearly\|annually\|monthly\|weekly\|daily\|midnight\|hourly\)\>"
syn match halvoString contained "\S.*$" contains=halvoQuoted
syn region halvoQuoted contained start=+"+ end=+"+ end=+$+ oneline

" A writetolog text: escapes, % codes, and the date and time pictures of
" %D{...} and %T{...} with their quoted literals.
syn match halvoLogText contained "\S.*$" contains=halvoEscape,halvoPercent,halvoDateCode
syn match halvoEscape contained "\\n\|\\[uUxX]\x\{4}"
syn match halvoPercent contained "\C%[%erVv]"
syn match halvoDateCode contained "\C%[DT]" nextgroup=halvoPicture
syn match halvoPicture contained "{[^}]*}\=" contains=halvoPictureQuote
syn region halvoPictureQuote contained start=+'+ end=+'+ end=+}+me=s-1 oneline

hi def link halvoComment      Comment
hi def link halvoTodo         Todo
hi def link halvoBlock        Structure
hi def link halvoBlockName    Function
hi def link halvoBrace        Delimiter
hi def link halvoLabel        Label
hi def link halvoLabelName    Label
hi def link halvoFlow         Conditional
hi def link halvoOperand      Identifier
hi def link halvoOperator     Operator
hi def link halvoSetting      Type
hi def link halvoCommand      Statement
hi def link halvoNumber       Number
hi def link halvoOnOffWord    Boolean
hi def link halvoDevice       Character
hi def link halvoDateTime     Constant
hi def link halvoCronOperator Special
hi def link halvoCronName     Constant
hi def link halvoCronShortcut Constant
hi def link halvoQuoted       String
hi def link halvoEscape       SpecialChar
hi def link halvoPercent      Special
hi def link halvoDateCode     Special
hi def link halvoPicture      SpecialComment
hi def link halvoPictureQuote String

let b:current_syntax = "halvo"

let &cpo = s:cpo_save
unlet s:cpo_save
