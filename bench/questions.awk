# The question list of a DATA file, as a user would write it in awk: the
# same rows as mondlst for ordinary files (lines end in CR LF or LF, no line
# longer than 127 bytes, no 0x00 byte). Run with LC_ALL=C so that lengths
# count bytes:  LC_ALL=C awk -v name=FILE -v out=LIST -f questions.awk FILE
BEGIN {
  header = "\226\342\221\350\225\266\212J\216n,\211\360\223\232\225\266\212J\216n,\226\342\221\350\224\324\215\206,\226\342\221\350\225\266 (DATAfile="
  printf "%s%s)\r\n", header, name > out
  count = 0; inq = 0; qtext = ""; qstart = ""; qnum = ""
}
{
  sub(/\r$/, "")
  line = $0
  n = length(line)
  if (n >= 2 && substr(line, 1, 2) == "Q#" && substr(line, n, 1) == "#") {
    count++; qstart = " " (NR + 1); qnum = substr(line, 3, 4); inq = 1
    next
  }
  answer = n >= 2 && substr(line, 1, 2) == "A#" && substr(line, n, 1) == "#"
  if (inq && !answer) {
    qtext = qtext " " line
    if (length(qtext) > 75) inq = 0
    next
  }
  if (!answer) next
  inq = 0
  row = qstart "," " " (NR + 1) "," qnum "," substr(qtext, 1, 74)
  printf "%s\r\n", substr(row, 1, 77) > out
  qtext = ""
}
END {
  printf ",,, \210\310\217\343 \226\342\221\350\220\224= %d\226\342\201A \221\215\215s\220\224= %d\215s\201B\r\n", count, NR + 1 > out
}
