#!/usr/bin/env perl
# Doxygen input filter: lets Doxygen read the headers' ordinary comments as documentation, so the
# headers keep one comment style ("// what it does and returns") for people and for the reference.
#
#   - The comment at the top of a header, before its first line of code, documents the file.
#   - A run of // lines directly above a declaration, at namespace or class level, documents it.
#     A run followed by a blank line, a closing brace, an access specifier or a preprocessor line
#     (other than #define) is a note for the reader and stays a plain comment. So does a section
#     banner ("// --- Lookup. ---", up to the line that ends in a rule) at the head of a run: it
#     heads a group of declarations, and the lines after it document the declaration below.
#   - A // comment after a declaration on the same line documents that declaration (///<).
#   - Comments inside function bodies, NOLINT markers and /// or //! comments are left alone.
#
# Only comment markers change (and "---" banner rules are dropped from comment text); every line
# keeps its place, so Doxygen's warnings point at the right line of the header.
use strict;
use warnings;

my @lines = <>;

# Index of the // that starts a line comment, or -1. Skips string and character literals.
sub comment_start {
  my ($line) = @_;
  my $quote = '';
  for (my $i = 0; $i < length($line); $i++) {
    my $c = substr($line, $i, 1);
    if ($quote ne '') {
      if ($c eq '\\') { $i++; next; }
      $quote = '' if $c eq $quote;
      next;
    }
    if ($c eq '"' || $c eq "'") { $quote = $c; next; }
    return $i if substr($line, $i, 2) eq '//';
  }
  return -1;
}

# The code of a line without its comment and with literals emptied, for brace tracking.
sub code_of {
  my ($line) = @_;
  my $at = comment_start($line);
  my $code = $at >= 0 ? substr($line, 0, $at) : $line;
  $code =~ s/"(?:\\.|[^"\\])*"/""/g;
  $code =~ s/'(?:\\.|[^'\\])*'/''/g;
  $code =~ s{/\*.*?\*/}{}g;
  return $code;
}

sub is_full_comment { return $_[0] =~ m{^\s*//}; }
sub is_doxygen_comment { return $_[0] =~ m{^\s*//[/!]}; }
sub is_nolint { return $_[0] =~ m{//\s*NOLINT}; }
sub is_banner_start { return $_[0] =~ m{^\s*//\s*-{3,}}; }
sub is_banner_end { return $_[0] =~ m{-{3,}\s*$}; }

# Pass 1: the scope each line starts in. "doc" is file, namespace or class level; "code" is a
# function body or an initializer, where comments stay plain.
my @scope;
my @stack = ('doc');
my $pending = '';   # code since the last ; { or } at this level: what a { opens
my $continued = 0;  # inside a preprocessor line continued with a backslash
for my $i (0 .. $#lines) {
  $scope[$i] = $stack[-1];
  my $line = $lines[$i];
  if ($continued || $line =~ /^\s*#/) {
    $continued = $line =~ /\\\s*$/ ? 1 : 0;
    next;
  }
  foreach my $c (split //, code_of($line)) {
    if ($c eq '{') {
      (my $head = $pending) =~ s/^\s*(?:(?:public|protected|private)\s*:\s*)+//;
      my $opens_scope = $head =~ /^\s*(?:template\s*<.*>\s*)?(?:inline\s+)?(?:class|struct|union|enum|namespace)\b/s;
      push @stack, ($stack[-1] eq 'doc' && $opens_scope) ? 'doc' : 'code';
      $pending = '';
    } elsif ($c eq '}') {
      pop @stack if @stack > 1;
      $pending = '';
    } elsif ($c eq ';') {
      $pending = '';
    } else {
      $pending .= $c;
    }
  }
}

sub tidy_text {
  my ($text) = @_;
  $text =~ s/^( {3,})(?=\S)/ $1/;  # an indented example becomes a Markdown code block
  $text =~ s/^(\s*)-{3,}\s*/$1/;
  $text =~ s/\s*-{3,}\s*$//;
  return $text;
}

# Pass 2: rewrite the comment markers.
my $i = 0;
# The file's head comment (blank lines before it allowed).
$i++ while $i <= $#lines && $lines[$i] =~ /^\s*$/;
my $head_start = $i;
$i++ while $i <= $#lines && is_full_comment($lines[$i]) && !is_doxygen_comment($lines[$i]);
if ($i > $head_start) {
  for my $j ($head_start .. $i - 1) {
    chomp(my $text = $lines[$j]);
    $text =~ s{^(\s*)//(.*)$}{$1 . '///' . tidy_text($2)}e;
    $text .= ' @file' if $j == $i - 1;
    $lines[$j] = "$text\n";
  }
}

while ($i <= $#lines) {
  my $line = $lines[$i];
  if ($scope[$i] ne 'doc') { $i++; next; }

  if (is_full_comment($line)) {
    my $start = $i;
    $i++ while $i <= $#lines && is_full_comment($lines[$i]);
    next if $i > $#lines;
    my $next = $lines[$i];
    my $documents = $next !~ /^\s*$/ && $next !~ /^\s*\}/ &&
                    $next !~ /^\s*(?:public|protected|private)\s*:/ &&
                    ($next !~ /^\s*#/ || $next =~ /^\s*#\s*define\b/);
    next unless $documents;
    # A section banner ("// --- Lookup. ---", possibly over several lines up to the one that ends
    # in a rule) heads a group of declarations: it stays a plain comment, and only the lines after
    # it document the declaration below.
    my $doc_start = $start;
    if (is_banner_start($lines[$start])) {
      my $end = $start;
      $end++ while $end < $i - 1 && !is_banner_end($lines[$end]);
      $end = $start unless is_banner_end($lines[$end]);
      $doc_start = $end + 1;
    }
    for my $j ($doc_start .. $i - 1) {
      next if is_doxygen_comment($lines[$j]) || is_nolint($lines[$j]);
      $lines[$j] =~ s{^(\s*)//(.*)$}{$1 . '///' . tidy_text($2)}e;
    }
    next;
  }

  my $at = comment_start($line);
  if ($at > 0 && !is_nolint($line) && substr($line, $at, 3) !~ m{^//[/!]}) {
    my $code = substr($line, 0, $at);
    (my $bare = $code) =~ s/\s+//g;
    my $declares = $bare ne '' && $bare !~ /^[{}]+;?$/ && $bare !~ /\{$/ &&
                   $bare !~ /^(?:public|protected|private):$/ && $code !~ /^\s*#/;
    substr($lines[$i], $at, 2) = '///<' if $declares;
  }
  $i++;
}

print @lines;
