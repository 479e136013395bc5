" The configuration of tovrin's service: halvo.conf wherever it lies, any
" *.halvo file, and the .conf files under /etc/tovrin.
autocmd BufNewFile,BufRead halvo.conf,*.halvo,/etc/tovrin/*.conf setfiletype halvo
