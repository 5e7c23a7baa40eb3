# Checks that a built library runs on every processor wherever it has not asked which one it runs on:
#   cmake -DPLUGIN=<file> -DOBJDUMP=<objdump of the library's format> -P CheckInstructionSets.cmake
# The library as built (unstripped, so that its disassembly names every function) may hold the
# instructions of a level only in the kernels of that level or a higher one, which run where the
# processor reports that level (host/cpu_level.h). In a 32-bit x86 library the levels start at SSE2:
# no SSE or SSE2 instruction (none that names an xmm register, nor the few of them that name none) may
# run on a processor without them. On x86-64, which always has SSE2, they start at SSE3. A function is
# a level's own when its name (the function's own, not the template arguments or parameters it
# mentions) lies in a namespace named after the level, `sse2`, `ssse3`, `avx2` or `avx512` at any depth
# (composer::avx2::CopyRow, texttools::markup_simd::ssse3::RemoveTagBlocks, the unnamed namespaces and
# lambdas within them), or when it is a template instantiated for something private to a level's file
# (a type of an unnamed namespace within a level's namespace, a lambda of a level's function): no other
# file can instantiate that template so, and so none can share its code. Every other function runs
# wherever the library loads: one with a level's instructions (a template or inline function of a
# header that a level's file compiled and the linker kept for everyone, or a kernel outside its level's
# namespace) would fault on an older processor, and so would an SSSE3 kernel with AVX in it. Any of
# them is a fatal error.
cmake_minimum_required(VERSION 3.25)

set(check_name CheckInstructionSets)
set(required PLUGIN OBJDUMP)
include("${CMAKE_CURRENT_LIST_DIR}/CheckCommon.cmake")

# The instructions of each level by the level that brings them; a higher rank needs a higher level.
set(rank_names "plain x86" "SSE2" "SSE3" "SSSE3" "SSE4 or a bit-counting extension" "AVX" "AVX-512")
# SSE and SSE2 instructions that name no xmm register: fences, stores past the caches from general or MMX
# registers, the cache-line flush, the control register's loads and stores, prefetches.
set(sse2_mnemonics "lfence" "mfence" "sfence" "movnti[a-z]*" "movntq" "maskmovq" "clflush" "ldmxcsr"
                   "stmxcsr" "prefetch(nta|t[012])")
set(sse3_mnemonics "lddqu" "movddup" "movs[hl]dup" "haddp[sd]" "hsubp[sd]" "addsubp[sd]" "fisttp[a-z]*"
                   "monitor" "mwait")
set(ssse3_mnemonics "pshufb" "palignr" "pmaddubsw" "phadd[a-z]*" "phsub[a-z]*" "pabs[bwd]" "psign[bwd]"
                    "pmulhrsw")
# tzcnt is not among them: it is the encoding of `rep bsf`, which compilers emit for any x86 processor,
# where it runs as bsf.
set(sse4_mnemonics "pblendw" "pblendvb" "blendv?p[sd]" "pminsb" "pminsd" "pminuw" "pminud" "pmaxsb" "pmaxsd"
                   "pmaxuw" "pmaxud" "pmulld" "pmuldq"
                   "ptest" "pextr[bdq]" "pinsr[bdq]" "pmov[sz]x[a-z]*" "pcmpeqq" "pcmpgtq" "packusdw"
                   "rounds?[sp][sd]" "dpp[sd]" "mpsadbw" "phminposuw" "insertps" "extractps" "movntdqa"
                   "pcmp[ei]stri" "pcmp[ei]strm" "crc32[a-z]*" "popcnt[a-z]*" "lzcnt[a-z]*" "andn"
                   "bextr" "blsi" "blsmsk" "blsr" "bzhi" "mulx" "pdep" "pext" "rorx" "sarx" "shlx" "shrx")
list(JOIN sse2_mnemonics "|" sse2_pattern)
list(JOIN sse3_mnemonics "|" sse3_pattern)
list(JOIN ssse3_mnemonics "|" ssse3_pattern)
list(JOIN sse4_mnemonics "|" sse4_pattern)
# Every VEX- or EVEX-encoded instruction is written with a leading v (AT&T syntax, as objdump prints).
set(avx_pattern "v[a-z0-9]+")
# AVX-512 shows in its 64-byte registers, its mask registers, the upper sixteen vector registers, and the
# instructions that exist only EVEX-encoded, on any register width.
set(avx512_mnemonics "vpternlog[dq]" "vperm[it]2[a-z0-9]+" "vperm[bw]" "vpmovu?s?(qd|qw|qb|dw|db|wb)"
                     "vshuf[if](32x4|64x2)" "v(insert|extract)[if](32x4|64x2|32x8|64x4)" "valign[dq]"
                     "vpcompress[bwdq]" "vpexpand[bwdq]" "vpro[lr]v?[dq]" "vps[lr]lvw" "vpsravw" "vpmultishiftqb"
                     "vpconflict[dq]" "vplzcnt[dq]" "vpabsq" "vp(min|max)[su]q" "vpmullq" "vpopcnt[bwdq]"
                     "vpmovm2[bwdq]" "vpmov[bwdq]2m" "vpbroadcastm[a-z0-9]+" "vdbpsadbw" "k[a-z]+[bwdq]")
list(JOIN avx512_mnemonics "|" avx512_pattern)
set(avx512_registers "%zmm[0-9]+|%[xy]mm(1[6-9]|2[0-9]|3[01])|%k[0-7]")

run_tool(dump "${OBJDUMP}" -d -C --no-show-raw-insn)
string(REPLACE ";" "," dump "${dump}")
# objdump names the format: "elf32-i386", "pei-i386" for 32-bit x86, "elf64-x86-64", "pei-x86-64".
if(dump MATCHES "file format [a-z]+32-i386|file format pei-i386")
  set(sse2_items "|:\t(${sse2_pattern})[ \n]|%xmm[0-9]+")
else()
  set(sse2_items "")
endif()

# One pass picks out what matters, in order: each function's heading ("<address> <name>:") and every
# instruction of a level (its mnemonic after the address's tab, or an operand in a register of the
# level: 128 bits in a 32-bit library, 256 or 512 bits).
string(REGEX MATCHALL
  "\n[0-9a-f]+ <[^\n]*>:\n|:\t(${avx_pattern}|${sse4_pattern}|${ssse3_pattern}|${sse3_pattern})[ \n]|%[xyz]mm[0-9]+|%k[0-7]${sse2_items}"
  items "${dump}")
string(REGEX MATCHALL "\n[0-9a-f]+ <([^.\n]|\\.[^L\n])[^\n]*>:\n" headings "${dump}")
list(LENGTH headings function_count)
if(function_count EQUAL 0)
  message(FATAL_ERROR "${PLUGIN}: the disassembly names no function (stripped?): the check needs the "
                      "library as built")
endif()

# rank_of(<out> <item>): the rank of an instruction or register that the pass picked out.
function(rank_of out_variable item)
  if(item MATCHES "^(${avx512_registers})$" OR item MATCHES "^:\t(${avx512_pattern})[ \n]$")
    set(rank 6)
  elseif(item MATCHES "^%xmm" AND NOT sse2_items)
    set(rank 0)
  elseif(item MATCHES "^%ymm" OR item MATCHES "^:\t${avx_pattern}[ \n]$")
    set(rank 5)
  elseif(item MATCHES "^:\t(${sse4_pattern})[ \n]$")
    set(rank 4)
  elseif(item MATCHES "^:\t(${ssse3_pattern})[ \n]$")
    set(rank 3)
  elseif(item MATCHES "^:\t(${sse3_pattern})[ \n]$")
    set(rank 2)
  else()
    set(rank 1)
  endif()
  set(${out_variable} ${rank} PARENT_SCOPE)
endfunction()

# level_of(<out> <demangled name>): the rank that the function's level allows, from the namespaces of
# its own name: the return type, template arguments, parameters, clone and ABI tags are dropped first.
function(level_of out_variable name)
  string(REPLACE "(anonymous namespace)" "{anonymous}" name "${name}")
  set(full_name "${name}")
  string(REGEX REPLACE "\\[[^]]*\\]" "" name "${name}")
  string(REGEX REPLACE "operator(<<=|>>=|<=>|<<|>>|<=|>=|->\\*|->|<|>|\\(\\))" "operator@" name "${name}")
  set(previous "")
  while(NOT name STREQUAL previous)
    set(previous "${name}")
    string(REGEX REPLACE "<[^<>]*>" "" name "${name}")
    string(REGEX REPLACE "\\([^()]*\\)" "" name "${name}")
    string(REGEX REPLACE "{[^{}]*}" "{}" name "${name}")
  endwhile()
  string(REGEX REPLACE "( const| volatile| &&| &)+ *$" "" name "${name}")
  string(REGEX REPLACE "^.* " "" name "${name}")
  set(level 0)
  if(name MATCHES "(^|::)avx512::")
    set(level 6)
  elseif(name MATCHES "(^|::)avx2::")
    set(level 5)
  elseif(name MATCHES "(^|::)ssse3::")
    set(level 3)
  elseif(name MATCHES "(^|::)sse2::")
    set(level 1)
  else()
    # The arguments of a template: an entity of a level's unnamed namespace, or a lambda of a level's
    # function, which no file but the level's own names.
    set(word_start "(^|[^A-Za-z0-9_])")
    set(private_of_level "::([A-Za-z0-9_]+::)*({anonymous}::|[A-Za-z0-9_]+\\([^()]*\\)( const)?::({lambda|\\$_))")
    if(full_name MATCHES "${word_start}avx512${private_of_level}")
      set(level 6)
    elseif(full_name MATCHES "${word_start}avx2${private_of_level}")
      set(level 5)
    elseif(full_name MATCHES "${word_start}ssse3${private_of_level}")
      set(level 3)
    elseif(full_name MATCHES "${word_start}sse2${private_of_level}")
      set(level 1)
    endif()
  endif()
  set(${out_variable} ${level} PARENT_SCOPE)
endfunction()

set(kernels_avx512 0)
set(kernels_avx2 0)
set(kernels_ssse3 0)
set(kernels_sse2 0)
set(function "")
set(function_rank 0)
set(function_example "")
# finish_function(): judges the function whose instructions were just read.
macro(finish_function)
  if(function_rank GREATER 0)
    level_of(allowed "${function}")
    if(function_rank GREATER allowed)
      list(GET rank_names ${function_rank} found_name)
      if(allowed EQUAL 0)
        fault("${function}: ${found_name} (${function_example}) in a function of no level's kernels")
      else()
        list(GET rank_names ${allowed} level_name)
        fault("${function}: ${found_name} (${function_example}) in a kernel of the ${level_name} level")
      endif()
    elseif(allowed EQUAL 6)
      math(EXPR kernels_avx512 "${kernels_avx512} + 1")
    elseif(allowed EQUAL 5)
      math(EXPR kernels_avx2 "${kernels_avx2} + 1")
    elseif(allowed EQUAL 3)
      math(EXPR kernels_ssse3 "${kernels_ssse3} + 1")
    else()
      math(EXPR kernels_sse2 "${kernels_sse2} + 1")
    endif()
  endif()
endmacro()

foreach(item IN LISTS items)
  if(item MATCHES "^\n[0-9a-f]+ <\\.L[^>]*>:\n$")
    # An assembler's local label inside a function (a jump table's target in 32-bit position-independent
    # code keeps its symbol for the relocation): the function goes on.
  elseif(item MATCHES "^\n[0-9a-f]+ <(.*)>:\n$")
    set(next "${CMAKE_MATCH_1}")
    finish_function()
    set(function "${next}")
    set(function_rank 0)
  else()
    rank_of(rank "${item}")
    if(rank GREATER function_rank)
      set(function_rank ${rank})
      string(REGEX REPLACE "^:\t|[ \n]$" "" function_example "${item}")
    endif()
  endif()
endforeach()
finish_function()

if(sse2_items)
  set(baseline "plain x86")
else()
  set(baseline "SSE2")
endif()
report_faults(" instructions above ${baseline} outside their level's kernels:")
message(STATUS "${PLUGIN}: ${function_count} functions, nothing above ${baseline} outside the kernels of its "
               "level (${kernels_sse2} SSE2, ${kernels_ssse3} SSSE3, ${kernels_avx2} AVX2 and ${kernels_avx512} "
               "AVX-512 kernels use theirs)")
